/*
 * Checks that ReadOnlyTextBox::breakLongWords splits any run of non-white-space characters longer
 * than a limit by inserting newlines, and changes nothing else. It also checks that the update
 * popup's change log and an announcement's text box both show text broken that way. Each check
 * measures the result with longestWord. Where the content must survive, the test removes the
 * inserted newlines and compares what is left with the input.
 */
#include <gtest/gtest.h>

#include "GUI/online/AnnouncementComponent.h"
#include "GUI/online/ReadOnlyTextBox.h"
#include "GUI/online/UpdateComponent.h"
#include "support/TestEnvironment.h"

using thud::test::TestEnvironment;

namespace
{
/** The longest run of characters without white space. */
int longestWord (const juce::String& text)
{
    // length counts the current run and resets to 0 on every white-space character, while longest
    // keeps the largest run seen, so "ab cde" gives 3.
    int longest = 0, length = 0;

    // The loop steps a character pointer, so a two-byte UTF-8 character counts once, which the
    // "characters, not bytes" row relies on.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        length = juce::CharacterFunctions::isWhitespace (*p) ? 0 : length + 1;
        longest = juce::jmax (longest, length);
    }

    return longest;
}

juce::String word (int length, const juce::String& letter = "x")
{
    return juce::String::repeatedString (letter, length);
}
}

TEST (ReadOnlyTextBox, OverLongWordsAreBrokenIntoLinesAndNothingElseChanges)
{
    const int limit = 10;
    // Each row pairs an input with its exact expected output for a limit of 10. For example, 32
    // x's become three lines of 10 and a rest of "xx". In the white-space row, 8 x's and a space
    // leave the following 12 x's as a fresh word, broken into 10 and "xx".
    const struct
    {
        const char* what;
        juce::String text, broken;
    } rows[] {
        { "empty", "", "" },
        { "short words", "Fixed the thud.\r\n- Two new kits\tand more", "Fixed the thud.\r\n- Two new kits\tand more" },
        { "a word of the limit", word (10), word (10) },
        { "one character over", word (11), word (10) + "\n" + "x" },
        { "three lines and a rest", word (32), word (10) + "\n" + word (10) + "\n" + word (10) + "\n" + "xx" },
        { "white space starts a new word", word (8) + " " + word (12) + "\n" + word (10) + "\t" + word (3),
          word (8) + " " + word (10) + "\nxx\n" + word (10) + "\t" + word (3) },
        { "characters, not bytes", word (12, juce::String::charToString (0x00e9)),
          word (10, juce::String::charToString (0x00e9)) + "\n" + word (2, juce::String::charToString (0x00e9)) },
    };

    // The second assertion bounds the output by the limit on its own, so a wrong expected string
    // cannot hide an over-long word.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto broken = ReadOnlyTextBox::breakLongWords (row.text, limit);
        EXPECT_EQ (broken, row.broken);
        EXPECT_LE (longestWord (broken), limit);
    }
}

TEST (ReadOnlyTextBox, NoWordLongerThanTheLimitReachesTheNewsOrUpdateBoxes)
{
    // Words of a real text stay whole; a text of one long word arrives in pieces.
    const juce::String text ("1.1.5\n- Faster loading of the factory library (see www.tavorquillon.example/thud-2)");
    // This is 20000 characters in a single run, far above the limit, so the shown text must be
    // broken many times.
    const auto longWord = word (20000);

    TestEnvironment::runOnMessageThread ([&] {
        UpdateComponent popup;
        popup.setChangeLogText (text);
        EXPECT_EQ (popup.getChangeLogText(), text);

        popup.setChangeLogText (longWord);
        const auto shown = popup.getChangeLogText();
        EXPECT_LE (longestWord (shown), ReadOnlyTextBox::maxWordLength);
        // Removing the newlines must give back the input, which proves the box only inserted line
        // breaks and dropped nothing.
        EXPECT_EQ (shown.removeCharacters ("\n"), longWord);

        // The var built from this object holds it by reference count, so it needs no delete.
        auto* element = new juce::DynamicObject();
        element->setProperty ("id", 7);
        element->setProperty ("title", "Long");
        element->setProperty ("description", longWord);
        AnnouncementComponent row (Announcement (juce::var (element)), "www.tavorquillon.example");
        const auto described = row.getTextBox().getText();
        EXPECT_LE (longestWord (described), ReadOnlyTextBox::maxWordLength);
        // The description is cut to Announcement::maxDescriptionLength before it is shown, so only
        // that prefix remains once the newlines are removed.
        EXPECT_EQ (described.removeCharacters ("\n"), longWord.substring (0, Announcement::maxDescriptionLength));
    });
}
