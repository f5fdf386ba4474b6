/*
 * Asks the desktop's file chooser portal over D-Bus for one file, and waits for the answer on this
 * object's own thread. ask and askToSave store the question and restart the thread; run calls
 * converse, which connects to the session bus, subscribes to the Response signal of the request
 * object it expects, calls OpenFile or SaveFile, then pumps the connection until the answer
 * arrives or the thread is told to exit. The answer's first URI becomes a local file through
 * fileFromUri and goes, with the outcome, to the stored callback on that thread. Failing to reach
 * the portal gives noPortal, so the caller can use another chooser.
 */
#include "ui/PortalFileChooser.h"

#include "core/Log.h"
#include "core/ThreadStop.h"

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <chrono>
#include <map>
#include <poll.h>

namespace zelvo
{
namespace
{
const char* const portalService = "org.freedesktop.portal.Desktop";
const char* const portalPath = "/org/freedesktop/portal/desktop";
const char* const chooserInterface = "org.freedesktop.portal.FileChooser";
const char* const requestInterface = "org.freedesktop.portal.Request";

// OpenFile and SaveFile only hand back a request object; a portal that
// takes longer than this to do so is not answering.
constexpr auto callTimeout = std::chrono::seconds (5);

using Filter = sdbus::Struct<std::string, std::vector<sdbus::Struct<uint32_t, std::string>>>;

// The object path the portal will give the request: the caller's unique
// name without its colon, dots made underscores, then the token.
std::string requestPathFor (const std::string& uniqueName, const std::string& token)
{
    // For the unique name ":1.42" and token "zelvo7_1" the path ends in "/request/1_42/zelvo7_1";
    // a name that is empty or has no leading colon is used as it stands.
    std::string sender = uniqueName.empty() || uniqueName[0] != ':' ? uniqueName : uniqueName.substr (1);
    for (auto& c : sender)
        if (c == '.')
            c = '_';
    return std::string (portalPath) + "/request/" + sender + "/" + token;
}

std::string newToken()
{
    // The counter keeps tokens distinct within the process even if the random part repeats; it is
    // atomic because questions may start from different threads.
    static std::atomic<int> counter { 0 };
    return "zelvo" + std::to_string (juce::Random::getSystemRandom().nextInt (1 << 30)) + "_" + std::to_string (++counter);
}
} // namespace

PortalFileChooser::PortalFileChooser() : juce::Thread ("File chooser portal")
{
}

PortalFileChooser::~PortalFileChooser()
{
    // run reads question, saving and done, so the thread must end before these members are
    // destroyed.
    ThreadStop::stopAndWait (*this, 4000);
}

void PortalFileChooser::ask (const Request& request, std::function<void (Outcome, const juce::File&)> onDone)
{
    // An open question travels as a SaveRequest with an empty currentName, so one start path
    // serves both kinds.
    start ({ request, {} }, false, std::move (onDone));
}

void PortalFileChooser::askToSave (const SaveRequest& request, std::function<void (Outcome, const juce::File&)> onDone)
{
    start (request, true, std::move (onDone));
}

void PortalFileChooser::start (const SaveRequest& request, bool save, std::function<void (Outcome, const juce::File&)> onDone)
{
    // An earlier question is ended before question, saving and done are overwritten, since its
    // thread reads them; run passes an outcome on only when threadShouldExit is false.
    ThreadStop::stopAndWait (*this, 4000);
    question = request;
    saving = save;
    done = std::move (onDone);
    startThread();
}

juce::File PortalFileChooser::fileFromUri (const juce::String& uri)
{
    if (! uri.startsWithIgnoreCase ("file://"))
        return {};

    auto rest = uri.substring (7);
    // "file://localhost/path" names the same file as "file:///path".
    if (rest.startsWithIgnoreCase ("localhost/"))
        rest = rest.substring (9);
    // Anything not starting with a slash, such as a relative path or "server/x" naming another
    // host, gives no file.
    if (! rest.startsWithChar ('/'))
        return {};

    // An escaped NUL would cut the path short and name another file.
    if (rest.containsIgnoreCase ("%00"))
        return {};
    // Percent escapes are decoded, so "%20" becomes a space.
    return juce::File (juce::URL::removeEscapeChars (rest));
}

void PortalFileChooser::run()
{
    juce::File chosen;
    const auto outcome = converse (chosen);
    // A question that was replaced, or dropped by the destructor, reports nothing.
    if (done != nullptr && ! threadShouldExit())
        done (outcome, chosen);
}

PortalFileChooser::Outcome PortalFileChooser::converse (juce::File& chosen)
{
    std::unique_ptr<sdbus::IConnection> connection;
    try
    {
        // Each question opens its own connection; no session bus means no portal, and the caller
        // falls back.
        connection = sdbus::createSessionBusConnection();
    }
    catch (const sdbus::Error& error)
    {
        Log::info ("File chooser", "no session bus (" + juce::String (error.getMessage()) + ")");
        return Outcome::noPortal;
    }

    bool answered = false;
    // Starts non-zero so that, until the signal sets it, the answer cannot count as a choice.
    uint32_t response = 2;
    std::map<std::string, sdbus::Variant> results;

    // The signal handler writes answered, response and results by reference; the waiting loop
    // below reads them.
    auto listenOn = [&] (const std::string& path) {
        auto proxy = sdbus::createProxy (*connection, portalService, path);
        proxy->uponSignal ("Response").onInterface (requestInterface).call (
            [&] (uint32_t code, const std::map<std::string, sdbus::Variant>& values) {
                answered = true;
                response = code;
                results = values;
            });
        proxy->finishRegistration();
        return proxy;
    };

    std::unique_ptr<sdbus::IProxy> requestProxy;
    sdbus::ObjectPath handle;
    try
    {
        // Listen before asking, so an answer that comes at once is not missed.
        const auto token = newToken();
        const auto expectedPath = requestPathFor (connection->getUniqueName(), token);
        requestProxy = listenOn (expectedPath);

        std::map<std::string, sdbus::Variant> options;
        options["handle_token"] = sdbus::Variant (token);
        // The dialog is asked to be modal to its parent window.
        options["modal"] = sdbus::Variant (true);
        if (saving)
        {
            if (question.currentName.isNotEmpty())
                options["current_name"] = sdbus::Variant (question.currentName.toStdString());
        }
        else
        {
            options["multiple"] = sdbus::Variant (false);
            options["directory"] = sdbus::Variant (question.folder);
        }

        // current_folder is sent as NUL-terminated bytes rather than a string, and only when the
        // folder exists.
        if (question.startFolder.isDirectory())
        {
            const auto utf8 = question.startFolder.getFullPathName().toStdString();
            std::vector<uint8_t> bytes (utf8.begin(), utf8.end());
            bytes.push_back (0);
            options["current_folder"] = sdbus::Variant (bytes);
        }

        // A single filter is offered and preselected; the 0 marks each entry as a glob pattern.
        // Folder choices take no filter.
        if (! question.folder && ! question.patterns.isEmpty())
        {
            std::vector<sdbus::Struct<uint32_t, std::string>> globs;
            for (const auto& pattern : question.patterns)
                globs.emplace_back (0u, pattern.toStdString());
            std::vector<Filter> filters { Filter (question.filterName.toStdString(), globs) };
            options["filters"] = sdbus::Variant (filters);
            options["current_filter"] = sdbus::Variant (filters.front());
        }

        auto proxy = sdbus::createProxy (*connection, portalService, portalPath);
        // The empty first argument is the parent window identifier; the reply is only the
        // request's handle, and it must come within callTimeout.
        proxy->callMethod (saving ? "SaveFile" : "OpenFile")
            .onInterface (chooserInterface)
            .withArguments (std::string(), question.title.toStdString(), options)
            .withTimeout (callTimeout)
            .storeResultsTo (handle);

        // Portals older than the handle_token convention make their own path.
        if (std::string (handle) != expectedPath)
            requestProxy = listenOn (handle);
    }
    catch (const sdbus::Error& error)
    {
        Log::info ("File chooser", "no portal answered (" + juce::String (error.getName()) + ")");
        return Outcome::noPortal;
    }
    catch (...)
    {
        Log::warning ("File chooser", "the portal's reply could not be read");
        return Outcome::noPortal;
    }

    // The user takes as long as they like; check for an early end in between.
    try
    {
        while (! answered)
        {
            if (threadShouldExit())
            {
                // On an early end the portal is asked to close its dialog, without waiting for a
                // reply.
                auto request = sdbus::createProxy (*connection, portalService, handle);
                request->callMethod ("Close").onInterface (requestInterface).withTimeout (std::chrono::seconds (1)).dontExpectReply();
                return Outcome::cancelled;
            }

            // A handled message may be followed by more, so the loop drains them before it waits.
            if (connection->processPendingRequest())
                continue;

            // The wait is at most 100 ms, so a request to exit is noticed within about a tenth of
            // a second.
            pollfd descriptor { connection->getEventLoopPollData().fd, POLLIN, 0 };
            ::poll (&descriptor, 1, 100);
        }
    }
    catch (const sdbus::Error& error)
    {
        Log::warning ("File chooser", "the portal went away (" + juce::String (error.getName()) + ")");
        return Outcome::cancelled;
    }

    // Only a response of 0 is a choice; any other code returns cancelled.
    if (response != 0)
        return Outcome::cancelled;

    const auto uris = results.find ("uris");
    if (uris == results.end() || ! uris->second.containsValueOfType<std::vector<std::string>>())
    {
        Log::warning ("File chooser", "the portal's answer named no file");
        return Outcome::cancelled;
    }

    const auto list = uris->second.get<std::vector<std::string>>();
    // Only the first URI is used, since multiple is false; an empty list gives no file.
    chosen = list.empty() ? juce::File() : fileFromUri (juce::String::fromUTF8 (list.front().c_str()));
    // A URI that fileFromUri rejects, such as a non-file address, ends as cancelled.
    if (chosen == juce::File())
    {
        Log::warning ("File chooser", "the portal's answer is not a local file");
        return Outcome::cancelled;
    }
    return Outcome::chosen;
}
} // namespace zelvo
