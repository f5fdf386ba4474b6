#pragma once

#include "ui/Page.h"

namespace zelvo
{
/** A page that shows its heading and nothing else: the form every page has
    until its own content is built. Pages about one artist or album head
    with that name. */
class TitlePage : public Page
{
public:
    explicit TitlePage (PageId page);

    void show (const Route& route) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    const juce::String& getTitle() const noexcept { return title; }

private:
    const PageId id;
    juce::String title;
};
} // namespace zelvo
