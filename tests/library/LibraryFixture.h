#pragma once

#include "library/Database.h"
#include "library/Library.h"
#include "library/Statement.h"
#include "support/SongRows.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace zelvo::test
{
/** Counts the change messages a broadcaster delivers through the message loop. */
class ChangeCounter : private juce::ChangeListener
{
public:
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : source (b) { source.addChangeListener (this); }
    ~ChangeCounter() override { source.removeChangeListener (this); }

    /** Delivers what has been posted and returns the messages delivered since the last call. */
    int delivered()
    {
        deliverPendingMessages();
        return std::exchange (count, 0);
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& source;
    int count = 0;
};

/** A library database in a temporary folder: rows are seeded through a
    second connection, then the Library under test is opened on the file. */
class LibraryFixture : public ::testing::Test
{
protected:
    juce::File databaseFile() const { return temp.file ("data/library.db"); }

    Database& seed()
    {
        if (seeder == nullptr)
            seeder = std::make_unique<Database> (databaseFile());
        return *seeder;
    }

    juce::int64 add (const SongRow& row) { return insertSong (seed(), row); }
    juce::String musicPath (const juce::String& relative) const { return temp.file ("music/" + relative).getFullPathName(); }

    Library& open()
    {
        library = std::make_unique<Library> (databaseFile());
        changes = std::make_unique<ChangeCounter> (*library);
        changes->delivered(); // the load's own message
        return *library;
    }

    juce::int64 scalar (const juce::String& sql)
    {
        Statement q (seed(), sql);
        return q.step() ? q.columnInt (0) : -1;
    }

    TempFolder temp;
    std::unique_ptr<Database> seeder;
    std::unique_ptr<Library> library;
    std::unique_ptr<ChangeCounter> changes;
};

inline std::vector<juce::String> titlesOf (const std::vector<Song>& songs)
{
    std::vector<juce::String> titles;
    for (const auto& s : songs)
        titles.push_back (s.title);
    return titles;
}
} // namespace zelvo::test
