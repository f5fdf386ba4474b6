#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <memory>
#include <string>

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

/** The desktop's settings portal, reduced to the one setting, on a private bus. */
class StandInPortal
{
public:
    explicit StandInPortal (const std::string& busAddress)
        : connection (sdbus::createSessionBusConnectionWithAddress (busAddress))
    {
        connection->requestName ("org.freedesktop.portal.Desktop");
        object = sdbus::createObject (*connection, "/org/freedesktop/portal/desktop");
        object->registerMethod ("org.freedesktop.portal.Settings", "Read", "ss", "v",
                                [this] (sdbus::MethodCall call) { read (std::move (call)); });
        object->finishRegistration();
        connection->enterEventLoopAsync();
    }

    ~StandInPortal()
    {
        connection->leaveEventLoop();
    }

    std::atomic<unsigned> scheme { 0 };
    std::atomic<Answer> answer { Answer::wrapped };

private:
    void read (sdbus::MethodCall call)
    {
        std::string nameSpace, key;
        call >> nameSpace >> key;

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
            reply.openVariant ("v");
            reply << sdbus::Variant ((uint32_t) scheme);
            reply.closeVariant();
        }
        reply.send();
    }

    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> object;
};
} // namespace zelvo::test
