// What the news and update services answer, as the editor reads it from their caches and
// shows it: an array of announcements becomes the news panel's rows; an object is read as the
// versions answer and its change log goes into the update popup; the bytes as the change-log
// cache are read back. Every key either answer is read by goes into one parse, and each
// announcement's stored picture is decoded the way the panel's decoder does it.
#include "FuzzEnvironment.h"
#include "GUI/online/NewsFeedComponent.h"
#include "online/NewsFeedDownloader.h"
#include "online/UntrustedJson.h"
#include "online/UpdateChecker.h"
#include "GUI/online/UpdateComponent.h"
#include "online/VersionNumber.h"
#include "files/UntrustedImage.h"

namespace
{
const UntrustedJson::Names& allKeys()
{
    static const auto keys = [] {
        auto names = Announcement::getKeys();
        names.addArray (UpdateChecker::getAnswerKeys());
        return names;
    }();
    return keys;
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    thud::fuzz::FuzzEnvironment::initialise();
    juce::var document;

    if (UntrustedJson::parse (data, size, { NewsFeedDownloader::maxCacheBytes }, allKeys(), document))
    {
        if (const auto* elements = document.getArray())
        {
            NewsFeedComponent panel;
            panel.setSize (420, 700);

            for (int i = 0; i < juce::jmin (elements->size(), NewsFeedDownloader::maxAnnouncements); ++i)
            {
                // Where the panel's animation would take it, at once.
                const Announcement announcement (elements->getReference (i));

                if (auto* row = panel.addAnnouncement (announcement))
                    row->setBounds (0, 0, 400, 120);

                const auto& picture = announcement.getSmallPictureBytes();
                UntrustedImage::decode (picture.getData(), picture.getSize());
            }
        }
        else if (document.isObject())
        {
            for (auto key : { "latest_version_number_win", "latest_beta_version_number_win",
                              "latest_version_number_mac", "latest_beta_version_number_mac" })
                if (document[key].isString() && VersionNumber::isWellFormed (document[key].toString()))
                    VersionNumber::parse (document[key].toString());

            UpdateComponent popup;
            popup.setSize (900, 600);

            for (auto key : { "change_log", "beta_change_log" })
                if (document[key].isString())
                    popup.setChangeLogText (document[key].toString().substring (0, UpdateChecker::maxChangeLogLength));
        }
    }

    const auto cache = thud::fuzz::FuzzEnvironment::writeInput (data, size, "changelog");
    UpdateComponent popup;
    popup.setSize (900, 600);
    popup.setChangeLogText (UpdateChecker (cache).loadCachedChangeLog());
    return 0;
}
