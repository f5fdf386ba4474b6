#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Passes everything on to a stream it does not own, so that a writer that
    insists on deleting its stream leaves the real one to its owner. */
class ForwardingStream : public juce::OutputStream
{
public:
    explicit ForwardingStream (juce::OutputStream& target) : out (target) {}

    void flush() override { out.flush(); }
    bool setPosition (juce::int64 position) override { return out.setPosition (position); }
    juce::int64 getPosition() override { return out.getPosition(); }
    bool write (const void* data, size_t size) override { return out.write (data, size); }

private:
    juce::OutputStream& out;
};
} // namespace zelvo
