/*
 * Shared header helpers for pages. layoutHeader must run in resized before paintHeader, because it
 * sets the title area that painting reads. It packs controls right to left in that area, sizing
 * each by its kind.
 */
#include "ui/Page.h"

#include "ui/PillButton.h"
#include "ui/Theme.h"

namespace zelvo
{
namespace
{
// Pills ask for their ideal width. Combo boxes and text editors keep their set width but at least
// 150, or get 170 before they are first sized. Anything else gets a 36 px square.
int controlWidth (juce::Component& control)
{
    if (auto* pill = dynamic_cast<PillButton*> (&control))
        return pill->idealWidth();

    if (dynamic_cast<juce::ComboBox*> (&control) != nullptr || dynamic_cast<juce::TextEditor*> (&control) != nullptr)
        return control.getWidth() > 0 ? juce::jmax (150, control.getWidth()) : 170;

    return 36;
}
} // namespace

void Page::show (const Route&)
{
    refresh();
}

juce::Rectangle<int> Page::layoutHeader (juce::Rectangle<int> bounds, const std::vector<juce::Component*>& controls)
{
    const auto headerHeight = juce::jmin (bounds.getHeight(), 76);
    titleArea = { bounds.getX() + 32, bounds.getY() + 16,
                  juce::jmax (0, bounds.getWidth() - 64), juce::jmax (0, headerHeight - 16) };

    auto right = titleArea.getRight();
    // Walking backwards puts the last control rightmost: with widths 100 then 36 and right edge R,
    // the 36 starts at R-36 and the 100 at R-144. Skipped controls leave no gap.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
    {
        auto* control = *it;
        if (control == nullptr || ! control->isVisible())
            continue;

        const auto width = controlWidth (*control);
        control->setBounds (right - width, titleArea.getCentreY() - 18, width, 36);
        right -= width + 8;
    }

    return bounds.withTrimmedTop (headerHeight);
}

void Page::paintHeader (juce::Graphics& g, const juce::String& title, const juce::String& subtitle)
{
    const auto& theme = Theme::get();
    const auto titleFont = theme.font (28.0f, FontWeight::Medium);
    // Capping the title at its measured width plus 4 lets the subtitle start 20 px after the text,
    // not after the whole area.
    const auto titleWidth = juce::jmin (titleArea.getWidth(), (int) std::ceil (titleFont.getStringWidthFloat (title)) + 4);

    g.setColour (theme.palette().accent);
    g.setFont (titleFont);
    g.drawText (title, titleArea.withWidth (titleWidth), juce::Justification::centredLeft, false);

    if (subtitle.isEmpty())
        return;

    const auto subtitleArea = titleArea.withTrimmedLeft (titleWidth + 20).translated (0, 6);
    g.setColour (theme.palette().textDim);
    g.setFont (theme.font (13.0f, FontWeight::Medium));
    g.drawText (subtitle, subtitleArea, juce::Justification::centredLeft, true);
}
} // namespace zelvo
