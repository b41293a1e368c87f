#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    One news item of the maker's feed: a copyable value (copies share their
    texts and picture).

    Built from one element of the feed's JSON array. Texts longer than their
    cap are cut (title, description) or dropped (addresses, date); an element
    that is not an object gives id -1, empty texts and no picture. The small
    picture comes from the element's "small_image_data" when that holds a
    checked picture; building an announcement never touches the network (the
    downloader fetches missing pictures on its thread and hands them in with
    setSmallImage).

    Any thread; one object is not shared between threads while it changes.
*/
class Announcement
{
public:
    static constexpr int maxTitleLength = 200;
    static constexpr int maxDescriptionLength = 5000;
    static constexpr int maxAddressLength = 2048;
    static constexpr int maxDateLength = 64;

    Announcement() = default;
    explicit Announcement (const juce::var& element);

    int getId() const noexcept { return id; }
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getDescription() const noexcept { return description; }
    const juce::String& getUrl() const noexcept { return url; }
    const juce::String& getDate() const noexcept { return date; }
    const juce::String& getMediumImageAddress() const noexcept { return mediumImage; }
    const juce::String& getSmallImageAddress() const noexcept { return smallImage; }
    const juce::Image& getSmallImage() const noexcept { return smallPicture; }

    void setSmallImage (const juce::Image& picture) { smallPicture = picture; }

    /** The "id" of an element: a whole number in the 32-bit range, or a text
        holding one; -1 for anything else. */
    static int readId (const juce::var& value);

private:
    int id = -1;
    juce::String title, description, url, date, mediumImage, smallImage;
    juce::Image smallPicture;
};
