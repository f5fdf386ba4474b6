#include "ui/FileManager.h"

#include "core/BackgroundJob.h"
#include "core/Log.h"
#include "ui/DesktopOpener.h"

#include <juce_events/juce_events.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstring>

namespace zelvo
{
namespace
{
// A bus call that has no reply within this time fails and falls back.
constexpr auto replyTimeout = std::chrono::seconds (5);

// Opens a fresh session bus connection on each call and sends one URI plus an empty string as the
// method's two arguments; true only when the call raised no exception.
bool askFileManagerService (const char* method, const juce::String& uri)
{
    try
    {
        auto connection = sdbus::createSessionBusConnection();
        auto proxy = sdbus::createProxy (*connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1");
        proxy->callMethod (method)
            .onInterface ("org.freedesktop.FileManager1")
            .withArguments (std::vector<std::string> { uri.toStdString() }, std::string())
            .withTimeout (replyTimeout);
        return true;
    }
    catch (const sdbus::Error& error)
    {
        Log::info ("ui", "No file manager service answered (" + juce::String (error.getName()) + "); opening the folder instead");
    }
    catch (const std::exception& error)
    {
        Log::info ("ui", "No session bus for the file manager (" + juce::String (error.what()) + "); opening the folder instead");
    }
    return false;
}

bool openFolder (const juce::File& folder)
{
    // Blocks until xdg-open reports, which is why callers run it on the pool.
    return DesktopOpener::openNow (folder.getFullPathName());
}
} // namespace

juce::String FileManager::fileUri (const juce::File& file)
{
    const auto utf8 = file.getFullPathName().toStdString();
    juce::String uri ("file://");
    for (const auto c : utf8)
    {
        const auto byte = (unsigned char) c;
        // The byte < 128 test keeps non-ASCII bytes of a UTF-8 path out of the literal branch, so
        // they are always percent-encoded.
        if (juce::CharacterFunctions::isLetterOrDigit ((char) byte) && byte < 128)
            uri << (char) byte;
        else if (byte == '/' || byte == '-' || byte == '_' || byte == '.' || byte == '~')
            uri << (char) byte;
        else
            uri << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }
    return uri;
}

FileManager::Outcome FileManager::showItemNow (const juce::File& file)
{
    if (askFileManagerService ("ShowItems", fileUri (file)))
        return Outcome::shownByService;
    // The fallback cannot select the file, so it opens the folder that holds it.
    if (openFolder (file.getParentDirectory()))
        return Outcome::folderOpened;
    return Outcome::failed;
}

FileManager::Outcome FileManager::showFolderNow (const juce::File& folder)
{
    if (askFileManagerService ("ShowFolders", fileUri (folder)))
        return Outcome::shownByService;
    if (openFolder (folder))
        return Outcome::folderOpened;
    return Outcome::failed;
}

void FileManager::showFolder (juce::ThreadPool& pool, const juce::File& folder, std::function<void (Outcome)> onDone)
{
    // The worker ignores its stop flag; the attempt always runs to the end. A null onDone is
    // allowed and simply skipped.
    BackgroundJob::start<Outcome> (
        pool, "Show folder", BackgroundJob::unowned(), [folder] (const BackgroundJob::ShouldStop&) { return showFolderNow (folder); },
        [done = std::move (onDone)] (Outcome outcome) {
            if (done != nullptr)
                done (outcome);
        });
}

void FileManager::showItem (juce::ThreadPool& pool, const juce::File& file, std::function<void (Outcome)> onDone)
{
    BackgroundJob::start<Outcome> (
        pool, "Show file", BackgroundJob::unowned(), [file] (const BackgroundJob::ShouldStop&) { return showItemNow (file); },
        [done = std::move (onDone)] (Outcome outcome) {
            if (done != nullptr)
                done (outcome);
        });
}
} // namespace zelvo
