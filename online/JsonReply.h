#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Reading service replies as JSON. Fields are read by name; a field that is
    missing or of another type reads as void, empty text, 0 or false, so a
    reply is never trusted beyond the fields a caller reads. */
namespace jsonReply
{
/** Deepest nesting of arrays and objects taken: JUCE's parser recurses once
    per level, and a reply of a few megabytes of brackets must not exhaust
    the thread's stack. */
constexpr int maxDepth = 64;

/** The body parsed as JSON; void when it is not valid UTF-8 JSON, nests too
    deeply, or is empty. */
juce::var parse (const juce::MemoryBlock& body);
juce::var parse (const juce::String& text);

/** Whether arrays and objects nest at most `limit` deep (text in strings not counted). */
bool nestsAtMost (const juce::String& text, int limit);

/** The named member when it is a string; empty otherwise. */
juce::String text (const juce::var& object, const juce::Identifier& name);
/** The named member when it is a number (or a bool); `fallback` otherwise. */
double number (const juce::var& object, const juce::Identifier& name, double fallback = 0.0);
/** The named member when it is true. */
bool flag (const juce::var& object, const juce::Identifier& name);
/** The named member when it is an object; void otherwise. */
juce::var object (const juce::var& object, const juce::Identifier& name);
/** The named member's elements when it is an array; none otherwise. */
juce::Array<juce::var> array (const juce::var& object, const juce::Identifier& name);
} // namespace jsonReply
} // namespace zelvo
