/*
 * Runs a D-Bus service on a given bus that claims the desktop portal's name and serves the
 * Settings Read method for the colour-scheme key and the FileChooser OpenFile and SaveFile
 * methods. The constructor registers the handlers and starts sdbus's event loop on its own thread,
 * so the handlers run off the test thread. The Read reply is shaped by the atomics scheme and
 * answer, which tests set before triggering a read. For the chooser, a test calls prepareChoice
 * first; every call then records a ChooserQuestion, replies with a request object path and, unless
 * silent, emits Response on that path, and questions() returns the record. The mutex guards the
 * chooser state shared by both threads, and the destructor stops the loop.
 */
#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelvo::test
{
/** What the stand-in portal answers to Read("org.freedesktop.appearance", "color-scheme"). */
enum class Answer
{
    wrapped,   // a variant holding a variant holding the number, as Read() does
    plain,     // a variant holding the number
    notFound,  // the portal's error for a setting it does not have
    wrongType, // a text instead of a number
};

/** How the stand-in's file chooser answers OpenFile and SaveFile. */
enum class ChooserAnswer
{
    choose, // Response 0 with the prepared path's file:// address
    cancel, // Response 1, as when the user closes the dialog
    silent, // a request object, but never a Response
};

/** What the stand-in's file chooser was asked. */
struct ChooserQuestion
{
    std::string method; // "OpenFile" or "SaveFile"
    std::string title;
    bool directory = false;
    // Globs from every filter are appended here, while filterName is overwritten, so it holds only
    // the last filter's name.
    std::vector<std::string> patterns;
    std::string filterName;
    std::string currentName;
    std::string currentFolder; // without the closing NUL
};

/** The desktop's settings portal, reduced to the one setting, and its file
    chooser, which answers every OpenFile and SaveFile with a prepared path,
    on a private bus. */
class StandInPortal
{
public:
    // Claims the portal name and registers all three methods before entering the event loop, so no
    // call arrives before a handler exists.
    explicit StandInPortal (const std::string& busAddress)
        : connection (sdbus::createSessionBusConnectionWithAddress (busAddress))
    {
        connection->requestName ("org.freedesktop.portal.Desktop");
        object = sdbus::createObject (*connection, "/org/freedesktop/portal/desktop");
        object->registerMethod ("org.freedesktop.portal.Settings", "Read", "ss", "v",
                                [this] (sdbus::MethodCall call) { read (std::move (call)); });
        object->registerMethod ("org.freedesktop.portal.FileChooser", "OpenFile", "ssa{sv}", "o",
                                [this] (sdbus::MethodCall call) { openFile (std::move (call), "OpenFile"); });
        object->registerMethod ("org.freedesktop.portal.FileChooser", "SaveFile", "ssa{sv}", "o",
                                [this] (sdbus::MethodCall call) { openFile (std::move (call), "SaveFile"); });
        object->finishRegistration();
        // From here on the handlers run on sdbus's own thread.
        connection->enterEventLoopAsync();
    }

    ~StandInPortal()
    {
        // Stopping the loop first means no handler runs while the members below are being
        // destroyed.
        connection->leaveEventLoop();
    }

    // Read fetches this at reply time, so a change takes effect at the next Read.
    std::atomic<unsigned> scheme { 0 };
    std::atomic<Answer> answer { Answer::wrapped };

    /** What the next question picks (an address, not checked here). */
    void prepareChoice (const std::string& uri, ChooserAnswer how = ChooserAnswer::choose)
    {
        const std::lock_guard<std::mutex> guard (lock);
        choiceUri = uri;
        chooserAnswer = how;
    }

    // Returns a copy taken under the lock, safe to inspect while the loop thread keeps appending.
    std::vector<ChooserQuestion> questions()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return asked;
    }

private:
    void openFile (sdbus::MethodCall call, const std::string& method)
    {
        std::string parent, title;
        std::map<std::string, sdbus::Variant> options;
        // Unpacks the parent window, the title and the options, matching the ssa{sv} signature.
        call >> parent >> title >> options;

        ChooserQuestion question;
        question.method = method;
        question.title = title;
        // An option that is missing or has an unexpected type leaves its field at the default.
        if (auto found = options.find ("current_name"); found != options.end() && found->second.containsValueOfType<std::string>())
            question.currentName = found->second.get<std::string>();
        if (auto found = options.find ("current_folder"); found != options.end() && found->second.containsValueOfType<std::vector<uint8_t>>())
        {
            const auto bytes = found->second.get<std::vector<uint8_t>>();
            // current_folder arrives as bytes; everything up to the first zero byte, or the end if
            // there is none, is kept.
            question.currentFolder.assign (bytes.begin(), std::find (bytes.begin(), bytes.end(), (uint8_t) 0));
        }
        if (auto found = options.find ("directory"); found != options.end() && found->second.containsValueOfType<bool>())
            question.directory = found->second.get<bool>();
        using Filter = sdbus::Struct<std::string, std::vector<sdbus::Struct<uint32_t, std::string>>>;
        if (auto found = options.find ("filters"); found != options.end() && found->second.containsValueOfType<std::vector<Filter>>())
            for (const auto& filter : found->second.get<std::vector<Filter>>())
            {
                question.filterName = std::get<0> (filter);
                for (const auto& glob : std::get<1> (filter))
                    question.patterns.push_back (std::get<1> (glob));
            }

        // Without a handle_token, tokens run "t1", "t2" and so on from the shared counter.
        std::string token = "t" + std::to_string (++requests);
        if (auto found = options.find ("handle_token"); found != options.end() && found->second.containsValueOfType<std::string>())
            token = found->second.get<std::string>();

        // The sender's unique name becomes a path element: ":1.42" turns into "1_42".
        std::string sender = call.getSender();
        if (! sender.empty() && sender[0] == ':')
            sender.erase (0, 1);
        for (auto& c : sender)
            if (c == '.')
                c = '_';
        const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;

        std::string uri;
        ChooserAnswer how;
        {
            const std::lock_guard<std::mutex> guard (lock);
            asked.push_back (question);
            uri = choiceUri;
            how = chooserAnswer;
        }

        // The request object is registered before the reply goes out, and the reply is sent before
        // any signal, so the caller has the handle before Response is emitted.
        auto request = sdbus::createObject (*connection, path);
        request->registerSignal ("org.freedesktop.portal.Request", "Response", "ua{sv}");
        request->finishRegistration();

        auto reply = call.createReply();
        reply << sdbus::ObjectPath (path);
        reply.send();

        if (how != ChooserAnswer::silent)
        {
            std::map<std::string, sdbus::Variant> results;
            if (how == ChooserAnswer::choose)
                results["uris"] = sdbus::Variant (std::vector<std::string> { uri });
            request->emitSignal ("Response")
                .onInterface ("org.freedesktop.portal.Request")
                .withArguments ((uint32_t) (how == ChooserAnswer::choose ? 0 : 1), results);
        }
        // Kept for the portal's lifetime so each request path stays registered, silent ones
        // included.
        requestObjects.push_back (std::move (request));
    }

    void read (sdbus::MethodCall call)
    {
        std::string nameSpace, key;
        call >> nameSpace >> key;

        // Any other namespace or key, or the notFound mode, throws the portal's NotFound error,
        // which sdbus sends back as an error reply.
        if (nameSpace != "org.freedesktop.appearance" || key != "color-scheme" || answer == Answer::notFound)
            throw sdbus::Error ("org.freedesktop.portal.Error.NotFound", "Requested setting not found");

        auto reply = call.createReply();
        if (answer == Answer::wrongType)
        {
            reply << sdbus::Variant (std::string ("dark"));
        }
        else if (answer == Answer::plain)
        {
            reply << sdbus::Variant ((uint32_t) scheme);
        }
        else
        {
            // The wrapped mode nests a variant inside the outer variant, so the caller has to
            // unwrap twice.
            reply.openVariant ("v");
            reply << sdbus::Variant ((uint32_t) scheme);
            reply.closeVariant();
        }
        reply.send();
    }

    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> object;
    std::vector<std::unique_ptr<sdbus::IObject>> requestObjects; // event loop thread only
    // Counts chooser calls to build the default tokens.
    std::atomic<int> requests { 0 };

    // Guards choiceUri, chooserAnswer and asked, which the test thread and the loop thread both
    // touch.
    std::mutex lock;
    std::string choiceUri;
    ChooserAnswer chooserAnswer = ChooserAnswer::choose;
    std::vector<ChooserQuestion> asked;
};
} // namespace zelvo::test
