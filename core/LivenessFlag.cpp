#include "core/LivenessFlag.h"

namespace zelvo
{
// Checks the flag twice: before queueing, to skip a dead owner at once, and again on the message
// thread, since the owner may die while the call waits.
void LivenessFlag::post (const Shared& flag, std::function<void()> call)
{
    if (flag == nullptr || ! flag->load())
        return;

    juce::MessageManager::callAsync ([flag, call = std::move (call)]
                                     {
                                         if (flag->load())
                                             call();
                                     });
}
} // namespace zelvo
