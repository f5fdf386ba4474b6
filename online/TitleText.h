#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <optional>

namespace zelvo
{
/** Small text rules shared by the services that match songs by their
    artist and title credits. */
namespace titleText
{
/** Cuts the text before the first occurrence, ignoring case and only after
    the first character, of each separator in turn. */
juce::String cutBeforeEach (juce::String text, std::initializer_list<const char*> separators);

/** When the text, white space at its end removed, ends with a bracketed part
    ("(Live)", "[Remastered]") whose opening bracket is not its first
    character: cuts that part off and gives what was inside the brackets.
    Otherwise leaves the text with its end trimmed and gives nothing. */
std::optional<juce::String> takeBracketedEnding (juce::String& text);
} // namespace titleText
} // namespace zelvo
