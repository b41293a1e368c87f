#pragma once

#include "online/UntrustedJson.h"

#include <juce_graphics/juce_graphics.h>

/**
    One news item of the maker's feed: a copyable value (copies share their
    texts and picture).

    Built from one element of the feed's JSON array. Texts longer than their
    cap are cut (title, description) or dropped (addresses, date); an element
    that is not an object gives id -1, empty texts and no picture. The small
    picture comes from the element's "small_image_data": its bytes are kept,
    undecoded, when their header declares a picture within the news pictures'
    limits (UntrustedImage); the panel decodes them at the size it draws them,
    when it shows them. Building an announcement never touches the network (the
    downloader fetches missing pictures on its thread and hands them in with
    setSmallPicture).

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

    /** Whether there are picture bytes whose header passed the checks. */
    bool hasSmallPicture() const noexcept { return smallPicture != nullptr; }
    /** The picture's bytes, not decoded; empty when there is none. */
    const juce::MemoryBlock& getSmallPictureBytes() const noexcept;
    /** The same bytes as shared by the copies of this announcement; null when there is none. */
    const std::shared_ptr<const juce::MemoryBlock>& getSharedSmallPicture() const noexcept { return smallPicture; }
    /** The size the picture's header declares; empty when there is none. */
    juce::Rectangle<int> getSmallPictureSize() const noexcept { return smallPictureSize; }

    /** Keeps the bytes when their header declares a picture within the limits; else no picture. */
    void setSmallPicture (const juce::MemoryBlock& bytes);

    /** The keys of a feed element that an announcement reads (and the cache stores). */
    static const UntrustedJson::Names& getKeys();

    /** The "id" of an element: a whole number in the 32-bit range, or a text
        holding one; -1 for anything else. */
    static int readId (const juce::var& value);

private:
    int id = -1;
    juce::String title, description, url, date, mediumImage, smallImage;
    std::shared_ptr<const juce::MemoryBlock> smallPicture;
    juce::Rectangle<int> smallPictureSize;
};
