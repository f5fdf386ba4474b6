/*
 * Keeps named secrets in the desktop keyring through libsecret's synchronous calls, each one keyed
 * by a single "name" attribute in one fixed schema. Every call first checks that a session bus
 * exists. Once a read or a store fails, reachable turns false, and no later call on this object
 * asks the keyring again.
 */
#include "online/Keyring.h"

#include "core/Log.h"

#include <libsecret/secret.h>

#include <cstdlib>

namespace zelvo
{
namespace
{
const SecretSchema* schema()
{
    // The entry with a null name ends the attribute list, as libsecret expects.
    static const SecretSchema zelvoSchema {
        "org.zelvo.ZELVO.Secret",
        SECRET_SCHEMA_NONE,
        {
            { "name", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr
    };
    return &zelvoSchema;
}

/** Logs the failure without anything that was to be stored; true when it was one. */
bool failed (GError* error, const char* what)
{
    // No error means the call succeeded; nothing is logged or freed.
    if (error == nullptr)
        return false;
    Log::warning ("keyring", juce::String ("The desktop keyring could not ") + what + ": "
                                 + juce::String::fromUTF8 (error->message));
    g_error_free (error);
    return true;
}
} // namespace

bool Keyring::hasSessionBus()
{
    const char* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != 0)
        return true;

    // GLib also finds the bus at its usual place in the runtime folder.
    const char* runtime = std::getenv ("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != 0 && juce::File (juce::String::fromUTF8 (runtime)).getChildFile ("bus").exists();
}

std::optional<juce::String> Keyring::load (const juce::String& name)
{
    if (! reachable || ! hasSessionBus())
    {
        reachable = false;
        return std::nullopt;
    }

    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync (schema(), nullptr, &error, "name", name.toRawUTF8(), nullptr);
    if (failed (error, "be read"))
    {
        reachable = false;
        return std::nullopt;
    }
    // No error and no secret means nothing is stored under the name, and the keyring stays
    // reachable.
    if (secret == nullptr)
        return std::nullopt;

    // The secret is copied into a juce::String before libsecret's buffer is freed.
    const auto value = juce::String::fromUTF8 (secret);
    secret_password_free (secret);
    return value;
}

bool Keyring::store (const juce::String& name, const juce::String& secret)
{
    if (! reachable || ! hasSessionBus())
    {
        reachable = false;
        return false;
    }

    GError* error = nullptr;
    // The label is only the text the keyring shows; lookups go by the "name" attribute.
    const auto label = "ZELVO " + name;
    const bool stored = secret_password_store_sync (schema(), SECRET_COLLECTION_DEFAULT, label.toRawUTF8(),
                                                    secret.toRawUTF8(), nullptr, &error, "name", name.toRawUTF8(), nullptr);
    // A false result without an error also marks the keyring unreachable.
    if (failed (error, "keep a secret") || ! stored)
    {
        reachable = false;
        return false;
    }
    return true;
}

bool Keyring::remove (const juce::String& name)
{
    // Unlike load and store, a failed remove leaves reachable as it was.
    if (! reachable || ! hasSessionBus())
        return false;

    GError* error = nullptr;
    secret_password_clear_sync (schema(), nullptr, &error, "name", name.toRawUTF8(), nullptr);
    return ! failed (error, "delete a secret");
}
} // namespace zelvo
