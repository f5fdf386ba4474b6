/*
 * Holds the application's one Theme behind an atomic pointer. initialise, on the message thread,
 * builds it, loads the embedded font weights and the icon face into a ZelvoLookAndFeel, applies
 * the dark palette and makes that look and feel the default before publishing the pointer. get
 * hands out the instance, setDark switches palettes and broadcasts a change, and shutdown takes
 * the pointer back and releases the look and feel and typefaces.
 */
#include "ui/Theme.h"

#include "ui/ZelvoLookAndFeel.h"

#include <BinaryData.h>

#include <atomic>

namespace zelvo
{
namespace
{
std::atomic<Theme*> instance { nullptr };

juce::Typeface::Ptr embeddedTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

Theme::Theme()
    : darkPalette (Palette::dark()),
      lightPalette (Palette::light()),
      changeBroadcaster (std::make_unique<juce::ChangeBroadcaster>())
{
}

Theme::~Theme()
{
    releaseMembers();
}

void Theme::initialise()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (exists())
        return;

    // The theme is held in a unique_ptr, so get cannot see it until it is fully set up.
    std::unique_ptr<Theme> theme (new Theme());
    theme->lookAndFeel = std::make_unique<ZelvoLookAndFeel>();

    auto& laf = *theme->lookAndFeel;
    laf.setTypeface (FontWeight::Regular, embeddedTypeface (BinaryData::PoppinsRegular_ttf, BinaryData::PoppinsRegular_ttfSize));
    laf.setTypeface (FontWeight::Medium, embeddedTypeface (BinaryData::PoppinsMedium_ttf, BinaryData::PoppinsMedium_ttfSize));
    laf.setTypeface (FontWeight::SemiBold, embeddedTypeface (BinaryData::PoppinsSemiBold_ttf, BinaryData::PoppinsSemiBold_ttfSize));
    laf.setTypeface (FontWeight::Bold, embeddedTypeface (BinaryData::PoppinsBold_ttf, BinaryData::PoppinsBold_ttfSize));
    theme->iconTypeface = embeddedTypeface (BinaryData::MaterialIconsRoundRegular_otf,
                                            BinaryData::MaterialIconsRoundRegular_otfSize);

    laf.applyPalette (theme->darkPalette);
    juce::LookAndFeel::setDefaultLookAndFeel (&laf);
    // Fonts resolved before now would keep the system's sans-serif face.
    juce::Typeface::clearTypefaceCache();

    // The pointer is published only after the look and feel is installed and the cache is cleared.
    instance.store (theme.release());
}

void Theme::shutdown()
{
    // exchange makes a second shutdown a no-op. Deleting the Theme runs releaseMembers again,
    // which finds everything already reset.
    std::unique_ptr<Theme> theme (instance.exchange (nullptr));
    if (theme == nullptr)
        return;

    JUCE_ASSERT_MESSAGE_THREAD
    theme->releaseMembers();
}

void Theme::releaseMembers()
{
    // The default look and feel is reset only when it is this one, so none is left pointing at a
    // deleted object.
    if (lookAndFeel != nullptr && &juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    changeBroadcaster.reset();
    lookAndFeel.reset();
    iconTypeface = nullptr;
    // The cache still holds our faces under the default sans-serif name.
    juce::Typeface::clearTypefaceCache();
}

Theme& Theme::get()
{
    auto* theme = instance.load();
    jassert (theme != nullptr); // Theme::initialise() has not run (or shutdown() has)
    return *theme;
}

bool Theme::exists() noexcept
{
    return instance.load() != nullptr;
}

void Theme::setDark (bool shouldBeDark)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (dark == shouldBeDark)
        return;

    dark = shouldBeDark;
    lookAndFeel->applyPalette (palette());
    changeBroadcaster->sendChangeMessage();
}

juce::Font Theme::font (float height, FontWeight weight) const
{
    return lookAndFeel->font (height, weight);
}

juce::Font Theme::iconFont (float height) const
{
    return juce::Font (iconTypeface).withHeight (height);
}
} // namespace zelvo
