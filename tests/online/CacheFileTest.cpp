/*
 * Tests CacheFile's write and read on a scratch folder. Two threads replace one file with contents
 * of different sizes while a third reads it, through both CacheFile::read and
 * FileSafety::readRegularFile, and counts any result that matches neither content. A second test
 * checks that reads refuse a missing file and one larger than the cap. A third pins the default
 * cache paths of the news feed and the update checker under the test home.
 */
#include <gtest/gtest.h>

#include "files/FileSafety.h"
#include "online/CacheFile.h"
#include "online/NewsFeedDownloader.h"
#include "online/UpdateChecker.h"
#include "support/TestEnvironment.h"
#include "ProductIdentity.h"

#include <atomic>
#include <thread>

TEST (CacheFile, AReaderNeverSeesAPartialFileWhileTwoWritersReplaceIt)
{
    juce::TemporaryFile folder;
    const auto file = folder.getFile().getChildFile ("newsfeed");
    // first is 300000 zero bytes and second is 200000 bytes of one other value, so a read that
    // mixes them or stops short matches neither.
    const juce::MemoryBlock first (300000, true), second = [] { juce::MemoryBlock b (200000); b.fillWith (0x5a); return b; }();

    std::atomic<bool> stop { false };
    std::atomic<int> writes { 0 }, failedWrites { 0 };

    const auto writer = [&] (const juce::MemoryBlock& content) {
        for (int i = 0; i < 60; ++i)
        {
            if (CacheFile::write (file, content))
                ++writes;
            else
                ++failedWrites;
        }
    };

    std::thread a (writer, std::cref (first)), b (writer, std::cref (second));
    int reads = 0, partial = 0;

    std::thread reader ([&] {
        while (! stop)
        {
            juce::MemoryBlock seen;

            if (CacheFile::read (file, 1 << 20, seen))
            {
                ++reads;

                if (seen != first && seen != second)
                    ++partial;
            }

            // Outside the process lock too, as another process reads: its lock is not ours.
            // (File::loadFileAsData cannot stand in for it: it sizes the read by the path,
            // which may name the next file by then, and so cuts the old one short.)
            juce::MemoryBlock direct;
            if (FileSafety::readRegularFile (file, direct, 1 << 20) && direct != first && direct != second)
                ++partial;
        }
    });

    a.join();
    b.join();
    // stop is set only after both writers have finished, so the reader keeps reading through the
    // whole time the writers contend.
    stop = true;
    reader.join();

    EXPECT_EQ (writes, 120);
    EXPECT_EQ (failedWrites, 0);
    EXPECT_GT (reads, 0);
    EXPECT_EQ (partial, 0);
    // Only the newsfeed file itself may remain in the folder, so no write may leave a side file
    // behind.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1);

    folder.getFile().deleteRecursively();
}

TEST (CacheFile, ReadsRefuseMissingAndOversizedFiles)
{
    juce::TemporaryFile folder;
    const auto file = folder.getFile().getChildFile ("changelog");
    juce::MemoryBlock bytes;

    EXPECT_FALSE (CacheFile::read (file, 100, bytes));
    ASSERT_TRUE (CacheFile::write (file, "0123456789", 10));
    // The cap is inclusive: the 10-byte file fails with cap 9, which leaves bytes empty, and
    // passes with cap 10.
    EXPECT_FALSE (CacheFile::read (file, 9, bytes));
    EXPECT_TRUE (bytes.isEmpty());
    EXPECT_TRUE (CacheFile::read (file, 10, bytes));
    EXPECT_EQ (bytes.toString(), "0123456789");

    folder.getFile().deleteRecursively();
}

TEST (CacheFile, TheCachesLiveInThePerUserDataFolder)
{
    const auto folder = thud::test::TestEnvironment::getHome().getChildFile (".config").getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name);
    EXPECT_EQ (NewsFeedDownloader::getDefaultCacheFile(), folder.getChildFile ("newsfeed"));
    EXPECT_EQ (UpdateChecker::getDefaultCacheFile(), folder.getChildFile ("changelog"));
}
