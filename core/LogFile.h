#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace zelvo
{
/** A log file that never grows past maxBytes: a line that would take it
    past the limit first moves it aside as name.1 (the previous name.1 becomes
    name.2, the previous name.2 is dropped) and starts it afresh. The file is
    private to the user (mode 0600), since debug lines name the user's files.
    Not thread-safe; Log serialises the calls. */
class LogFile
{
public:
    static constexpr juce::int64 maxBytes = 1024 * 1024;
    static constexpr int keptOldFiles = 2;

    /** Opens the file for appending, creating it if needed. */
    explicit LogFile (const juce::File& file);
    ~LogFile();

    LogFile (const LogFile&) = delete;
    LogFile& operator= (const LogFile&) = delete;

    bool isOpen() const noexcept { return fd >= 0; }

    /** Why the file could not be opened, empty when it is open. */
    const juce::String& openError() const noexcept { return error; }

    /** Appends the bytes of one line (its line break included). */
    void append (const std::string& line);

    /** The older file of that generation: name.1, name.2. */
    static juce::File oldFile (const juce::File& file, int generation);

private:
    void open();
    void close();
    void rotate();

    const juce::File file;
    int fd = -1;
    juce::int64 size = 0;
    juce::String error;
};
} // namespace zelvo
