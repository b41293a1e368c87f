#pragma once

#include "GUI/kit/FontSet.h"
#include "GUI/kit/PresetBrowserLayout.h"
#include "GUI/kit/TavorLookAndFeel.h"

class ParamComboBox;

/**
    The product's look-and-feel: the colour table of the whole window, the
    embedded fonts and the four fonts the skin sets, the interface scale, and
    drawing rules chosen by component name ("velocityFader", "maxTimeSlider",
    "maxPitchSlider", "presetComboBox2018", "distoTypeComboBox", names
    containing "ComboBox"), and the placement of the content browsers'
    children by browser name (layoutPresetBrowser). A linear slider with a
    thumb image (a fader the skin gives a cap) draws the image.

    `scale` is the interface scale; the editor writes it directly. Fonts given
    to the four setters are stored at their height times the scale of that
    moment (a later scale change leaves them alone).

    Threads: message thread only. It must outlive every component that uses it.
*/
class ThudLookAndFeel : public TavorLookAndFeel,
                        public PresetBrowserLayout
{
public:
    enum ColourIds
    {
        barColourId = 0x0AA778DD,   ///< bars of the sub-harmonics multi-slider
        redColourId = 0x0AA788DA,   ///< layer colours
        yellowColourId = 0x0AA788DB,
        greenColourId = 0x0AA788DC,
        blueColourId = 0x0AA788DD
    };

    ThudLookAndFeel();
    ~ThudLookAndFeel() override;

    float scale = 1.0f;

    void setLabelFont (const juce::Font&);
    void setComboBoxFont (const juce::Font&);
    void setPopupMenuFont (const juce::Font&);
    void setMainPresetFont (const juce::Font&);

    const juce::Font& getStoredLabelFont() const noexcept { return labelFont; }
    const juce::Font& getStoredComboBoxFont() const noexcept { return comboBoxFont; }
    const juce::Font& getStoredPopupMenuFont() const noexcept { return popupMenuFont; }
    const juce::Font& getMainPresetFont() const noexcept { return mainPresetFont; }

    const FontSet& getFontSet() const noexcept { return fontSet; }
    /** The BitDust Two font at a height. */
    juce::Font getBitDustFont (float height) const { return bitDustFont.withHeight (height); }
    /** The font of index 0 at a height. */
    juce::Font getNumberFont (float height) const { return numberFont.withHeight (height); }
    /** The Tavor Curve Bit 7 font at a height. */
    juce::Font getCurveBitFont (float height) const { return curveBitFont.withHeight (height); }

    /** The layer colour for the selected position of a combo box: 1 red, 2 yellow, 3 green, else blue. */
    static juce::Colour selectedLayerColour (juce::LookAndFeel&, const juce::ComboBox&);

    /** The text "maxPitchSlider" shows for a value: "1.0 K" from 1000 up, else "440.5 Hz". */
    static juce::String formatPitchText (double value);
    /** Where the readout of "maxTimeSlider" or "maxPitchSlider" starts after its caption, drawn
        in this font: the design offset times the scale, or the caption and a space when wider. */
    int getReadoutOffset (const juce::Font& font, const juce::String& caption, float designOffset) const;

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                     juce::Slider::SliderStyle, juce::Slider&) override {}
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawMultiSliderBackground (juce::Graphics&, MultiSliderComponent&) override;
    float getMultiSliderBarGap (MultiSliderComponent&) override;

    /** Places the browser's children by its name (fixed design rectangles times the scale). */
    void layoutPresetBrowser (juce::Component& browser,
                              juce::Button& factoryTab, juce::Button& userTab,
                              juce::Button& dlcTab, juce::Button& recentTab,
                              juce::TextEditor& searchBox,
                              juce::Component& banksList, juce::Component& categoriesList,
                              juce::Component& itemsList, juce::Component& recentList,
                              bool backgroundIsDoubleResolution) override;

    /** The nearest ParamComboBox ancestor of a component, or nullptr. */
    static ParamComboBox* findParamComboBox (juce::Component*);
    /** Whether a slider carries a thumb image: a fader the skin gives a cap. */
    static bool hasCap (juce::Slider&);

private:
    static juce::Colour barColourFor (juce::Slider&);

    FontSet fontSet;
    juce::Font bitDustFont, numberFont, curveBitFont;
    juce::Font labelFont, comboBoxFont, popupMenuFont, mainPresetFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudLookAndFeel)
};
