/*
 * Shows only a page's heading: show() uses the requested name on artist and album pages, otherwise
 * the page's fixed title, then repaints.
 */
#include "ui/TitlePage.h"

namespace zelvo
{
TitlePage::TitlePage (PageId page)
    : id (page), title (pageTitle (page))
{
}

void TitlePage::show (const Route& route)
{
    const bool namedByRequest = id == PageId::artist || id == PageId::album;
    // An empty name falls back to the fixed title.
    title = namedByRequest && route.name.isNotEmpty() ? route.name : pageTitle (id);
    repaint();
    Page::show (route);
}

void TitlePage::paint (juce::Graphics& g)
{
    paintHeader (g, title, {});
}

void TitlePage::resized()
{
    layoutHeader (getLocalBounds(), {});
}
} // namespace zelvo
