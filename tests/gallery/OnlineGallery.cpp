// Renders the news panel (two announcements, one of them read; and empty) and the update
// popup, without skin pictures and with the Default skin's, at interface scale 1 and 2
// into PNG files, with the look-and-feel fonts the Default skin sets:
//   thud_online_gallery <output folder>
#include "gallery/GalleryOutput.h"
#include "GUI/online/NewsFeedComponent.h"
#include "GUI/online/PopupLookAndFeel.h"
#include "GUI/online/UpdateComponent.h"
#include "ProductIdentity.h"

namespace
{
const juce::File skinFolder (THUD_DEFAULT_SKIN_DIR);

/** A picture of the Default skin as the skin code loads it: the "@2" twin above scale 1. */
juce::Image skinPicture (const juce::String& file, float scale, bool& isDouble)
{
    const auto twin = skinFolder.getChildFile (file.upToLastOccurrenceOf (".", false, false) + "@2.png");
    // The twin is used only above scale 1 and only when it exists, so at scale 2 a picture without
    // a twin falls back to the plain file and isDouble stays false.
    isDouble = scale > 1.0f && twin.existsAsFile();
    // A missing or unreadable file gives an invalid image, which renderUpdatePopup checks for and
    // treats as a failed render.
    return juce::ImageFileFormat::loadFrom (isDouble ? twin : skinFolder.getChildFile (file));
}

/** A font file of Debian's packages as the skin would load it, or the default font. */
juce::Font skinFont (const juce::String& path, float height)
{
    juce::MemoryBlock data;

    // A missing file or data that yields no typeface falls through to the default font at the same
    // height, so the gallery still renders where these font files are absent.
    if (juce::File (path).loadFileAsData (data))
        if (auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()))
            return juce::Font (typeface).withHeight (height);

    return juce::Font (height);
}

void applySkinFonts (ThudLookAndFeel& lf)
{
    // Both render functions call this on their own look-and-feel before any component is attached
    // to it.
    lf.setComboBoxFont (skinFont ("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", 11.0f));
    lf.setPopupMenuFont (skinFont ("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", 13.0f));
    lf.setLabelFont (skinFont ("/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreadventor-regular.otf", 11.0f));
    lf.setMainPresetFont (skinFont ("/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreadventor-bold.otf", 14.0f));
}

/** The small picture of the first announcement: a kick's waveform on a dark tile. */
juce::Image makeNewsPicture (int side)
{
    // The image starts cleared to transparent, so the corners outside the rounded tile stay
    // see-through.
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);
    const auto s = (float) side;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff24424b), 0, 0, juce::Colour (0xff101a1e), 0, s, false));
    // The corner radius is 8 % of the side: 5.12 px for a 64 px tile.
    g.fillRoundedRectangle (0, 0, s, s, s * 0.08f);

    juce::Path wave;
    // This loop makes 201 points, from t = 0 to t = 1 inclusive.
    for (int i = 0; i <= 200; ++i)
    {
        const auto t = (float) i / 200.0f;
        // This is a damped sine about the middle line. The amplitude 0.36 s shrinks by exp(-4t),
        // to under 2 % of its start at t = 1. The factor (1 + 2(1 - t)) falls from 3 to 1, so the
        // swings come fast at the left and slow towards the right.
        const auto y = s * 0.5f - s * 0.36f * std::exp (-4.0f * t) * std::sin (juce::MathConstants<float>::twoPi * 3.2f * t * (1.0f + 2.0f * (1.0f - t)));
        // x runs from 10 % to 90 % of the side, which leaves the same margin on both sides.
        const auto x = s * (0.1f + 0.8f * t);
        if (i == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }

    g.setColour (juce::Colour (0xff58aecc));
    // The stroke is 3.5 % of the side but never under 1 px. A 64 px tile gets 2.24 px, and the 1
    // px floor only takes over below a 29 px side.
    g.strokePath (wave, juce::PathStrokeType (juce::jmax (1.0f, s * 0.035f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

// The first announcement carries a link and a picture 64 * scale pixels square (128 at scale 2).
// The second has neither.
juce::Array<Announcement> twoAnnouncements (float scale)
{
    Announcement first (juce::JSON::parse (
        "{\"id\":12,\"title\":\"Heavy Floor: twelve new kicks\","
        "\"description\":\"Twelve deep, room-sized kicks voiced for slow tempos, with their click samples and sub curves. "
        "Open the preset browser and look under Factory / Heavy.\","
        "\"url\":\"https://www.tavorquillon.example/news/12\",\"date\":\"2026-11-02T10:00:00\"}"));
    // The picture is stored as PNG bytes because the announcement keeps its small picture as a
    // MemoryBlock; renderNewsPanel decodes it back.
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (makeNewsPicture (juce::roundToInt (64 * scale)), png);
    first.setSmallPicture (png.getMemoryBlock());

    Announcement second (juce::JSON::parse (
        "{\"id\":15,\"title\":\"Version 1.1.5 is out\","
        "\"description\":\"Faster preset loading and a quieter click layer at low velocities.\","
        "\"date\":\"2026-10-14T09:30:00\"}"));

    return { first, second };
}

/** The editor's backdrop the overlays are seen against. */
struct Backdrop : public juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff15171a), 0, 0, juce::Colour (0xff111316), 0, (float) getHeight(), false));
        g.fillAll();

        // Panels of the window behind, so the darkening shows.
        const auto s = (float) getHeight() / 640.0f;
        g.setColour (juce::Colour (0xff1e2125));
        for (const auto& r : { juce::Rectangle<float> (12, 100, 748, 370), juce::Rectangle<float> (12, 505, 215, 125),
                               juce::Rectangle<float> (233, 505, 190, 125), juce::Rectangle<float> (790, 68, 282, 130),
                               juce::Rectangle<float> (790, 202, 282, 130), juce::Rectangle<float> (790, 336, 282, 130) })
            g.fillRoundedRectangle (r * s, 3.0f * s);

        g.setColour (juce::Colour (0xffd3d3d3));
        g.setFont (juce::Font (30.0f * s, juce::Font::bold));
        g.drawText ("THUD 2", juce::Rectangle<float> (18, 4, 200, 40) * s, juce::Justification::centredLeft);
    }
};

/** The news panel as the editor slides it in: 35 % of the window's width, below its top tenth. */
bool renderNewsPanel (float scale, bool withNews, const juce::File& file)
{
    // Each render gets its own look-and-feel, so the scale and fonts of one picture do not carry
    // into the next.
    ThudLookAndFeel lf;
    lf.scale = scale;
    applySkinFonts (lf);

    // The window is 1080 x 640 at scale 1 and 2160 x 1280 at scale 2.
    const auto w = juce::roundToInt (1080 * scale), h = juce::roundToInt (640 * scale);
    Backdrop window;
    window.setSize (w, h);

    NewsFeedComponent panel;
    panel.setLookAndFeel (&lf);
    panel.setLinkHost ("www.tavorquillon.example");
    window.addAndMakeVisible (panel);

    // At scale 1, d = 378 and e = 64, so the panel sits at (702, 64) and is 378 x 576. The int
    // casts truncate, and jmin keeps both values inside the window.
    const auto d = juce::jmin (w, (int) (0.35 * w)), e = juce::jmin (h, (int) (0.1 * h));
    panel.setBounds (w - d, e, d, h - e);

    if (withNews)
    {
        const auto list = twoAnnouncements (scale);
        // The picture as the panel's decoder hands it in once the row is drawn (the gallery
        // runs no message loop to receive it).
        juce::Image picture = juce::ImageFileFormat::loadFrom (list[0].getSmallPictureBytes().getData(), list[0].getSmallPictureBytes().getSize());
        // addAnnouncement hands back the row it made. The first row gets its decoded picture, and
        // the second is marked read.
        panel.addAnnouncement (list[0])->getPicture().setImage (picture);
        panel.addAnnouncement (list[1])->setRead (true);
        // Any animations that adding the rows started are cancelled before the snapshot is taken.
        panel.getAnimator().cancelAllAnimations (true);
    }

    const auto ok = GalleryOutput::writePng (window, file);
    // The look-and-feel is detached before the locals go away, so no component is left pointing at
    // it.
    panel.setLookAndFeel (nullptr);
    return ok;
}

// Without skinning, the popup is drawn with look-and-feel colours only. With skinning, the
// background and three button pictures are loaded, and any one that is missing makes the function
// return false without writing a file.
bool renderUpdatePopup (float scale, bool skinned, const juce::File& file)
{
    PopupLookAndFeel lf;
    lf.scale = scale;
    applySkinFonts (lf);

    Backdrop window;
    window.setSize (juce::roundToInt (1080 * scale), juce::roundToInt (640 * scale));

    UpdateComponent popup;
    popup.setLookAndFeel (&lf);
    popup.setUpdateUrl ("https://www.tavorquillon.example/products/thud-2/update?version=" + juce::String (ProductIdentity::versionString));
    // The change log uses "\r\n" line breaks; the blank line separates the two version entries.
    popup.setChangeLogText ("Version 1.1.5\r\n"
                            "- Presets load up to three times faster.\r\n"
                            "- The click layer stays quiet at low velocities.\r\n"
                            "- The limiter reports its look-ahead to the host at once.\r\n"
                            "\r\n"
                            "Version 1.1.4\r\n"
                            "- Twelve new factory presets in Heavy.");
    window.addAndMakeVisible (popup);

    if (skinned)
    {
        bool isDouble = false;
        const auto background = skinPicture ("updatePopupBackground.png", scale, isDouble);
        if (! background.isValid())
            return false;
        // isDouble tells the background whether it received the "@2" twin, so it can size the
        // picture against scale.
        popup.getBackground().setImage (background, isDouble, scale);

        const std::pair<StripImageButton*, const char*> buttons[] = {
            { &popup.getSkipButton(), "skipUpdateButton.png" },
            { &popup.getRemindLaterButton(), "remindUpdateLaterButton.png" },
            { &popup.getUpdateNowButton(), "updateNowButton.png" }
        };
        // isDouble is overwritten by each call, so every button is told about its own picture
        // only.
        for (auto& b : buttons)
        {
            const auto image = skinPicture (b.second, scale, isDouble);
            if (! image.isValid())
                return false;
            b.first->setImage (image, isDouble);
        }
    }

    // The popup covers the whole window and is laid out only after its pictures are set.
    popup.setBounds (window.getLocalBounds());

    const auto ok = GalleryOutput::writePng (window, file);
    popup.setLookAndFeel (nullptr);
    return ok;
}
}

int main (int argc, char** argv)
{
    return GalleryOutput::run (argc, argv, "thud_online_gallery", "the news and update gallery",
                               [] (float scale, const juce::String& suffix, const juce::File& folder) {
                                   bool ok = true;
                                   // Each render sits left of "&& ok", so it runs even after an
                                   // earlier one failed, and any failure still makes the result
                                   // false.
                                   ok = renderNewsPanel (scale, true, folder.getChildFile ("news-panel" + suffix)) && ok;
                                   ok = renderNewsPanel (scale, false, folder.getChildFile ("news-panel-empty" + suffix)) && ok;
                                   ok = renderUpdatePopup (scale, false, folder.getChildFile ("update-popup" + suffix)) && ok;
                                   ok = renderUpdatePopup (scale, true, folder.getChildFile ("update-popup-skinned" + suffix)) && ok;
                                   return ok;
                               });
}
