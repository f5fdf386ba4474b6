/*
 * Builds a SQLite music library of a chosen size for tests, then spoils it in controlled ways.
 * buildLibrary fills songs, analyses, waveforms, play history, a playlist and settings in one
 * transaction. damage rewrites the file in one of four ways with a fixed random seed, so every run
 * gets the same bytes. fileHash and songCount let a test check afterwards whether the file changed
 * and whether it can still be read.
 */
#include "support/LibraryDamage.h"

#include "library/Database.h"
#include "library/Statement.h"
#include "support/SongRows.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>
#include <sqlite3.h>

namespace zelvo::test
{
namespace
{
void overwrite (juce::MemoryBlock& bytes, size_t start, size_t length, juce::Random& noise)
{
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    // Stops at the block's end, so a range running past it is cut short.
    for (size_t i = start; i < start + length && i < bytes.getSize(); ++i)
        data[i] = (juce::uint8) noise.nextInt (256);
}

size_t pageSizeOf (const juce::MemoryBlock& bytes)
{
    // Bytes 16 and 17 of the header, big-endian; 1 stands for 65536.
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    // For example, bytes 0x10, 0x00 give 4096; the stored value 1 means 65536, which does not fit
    // in 16 bits.
    const auto size = (size_t) ((data[16] << 8) | data[17]);
    return size == 1 ? 65536 : size;
}

void rewrite (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // ADD_FAILURE marks the test failed but lets it continue.
    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        ADD_FAILURE() << "couldn't write " << file.getFullPathName();
}
} // namespace

void buildLibrary (const juce::File& file, int songs)
{
    Database db (file);
    if (! db.allowsWrites())
        ADD_FAILURE() << "couldn't make a library in " << file.getFullPathName();
    // All inserts share one transaction, so there is a single commit instead of one per row.
    db.exec ("BEGIN IMMEDIATE");

    const auto folder = insertFolder (db, "/media/music-drive");
    // Fixed seed: the waveform bytes are the same on every run.
    juce::Random noise (7);
    for (int i = 0; i < songs; ++i)
    {
        // Artists cycle through 23 names and albums through 41; i = 50 gives Artist 4, Album 9,
        // year 2000, track 3 and 170 s.
        const auto artist = "Artist " + juce::String (i % 23);
        const auto album = "Album " + juce::String (i % 41);
        const auto id = insertSong (db, SongRow ("/media/music-drive/" + artist + "/" + album + "/" + juce::String (i) + ".flac")
                                            .withTitle ("Song " + juce::String (i)).withArtist (artist).withAlbum (album)
                                            .withAlbumArtist (artist).withGenre ("Jazz").withYear (1950 + i % 60)
                                            .withTrack (1, i % 12 + 1).withDuration (120.0 + i).withAddedAt (1000 + i)
                                            .withPlayCount (i % 5).inFolder (folder));
        insertAnalysis (db, id, 80.0 + i % 90, "C", i % 2 == 0 ? "major" : "minor");

        juce::MemoryBlock peaks (600);
        overwrite (peaks, 0, peaks.getSize(), noise);
        Statement waveform (db, "INSERT INTO waveforms (song_id, file_mtime, peaks) VALUES (?, 0, ?)");
        waveform.bind (1, id).bind (2, peaks).run();

        // Every third song (i = 0, 3, 6 ...) gets one play, at time 5000 + i.
        if (i % 3 == 0)
            db.exec ("INSERT INTO play_history (song_id, played_at) VALUES (" + juce::String (id) + ", " + juce::String (5000 + i) + ")");
    }

    // The playlist rows are (1, id, id) for each song whose id is a multiple of 7.
    db.exec ("INSERT INTO playlists (name, created_at) VALUES ('Evening', 1);"
             "INSERT INTO playlist_songs SELECT 1, id, id FROM songs WHERE id % 7 = 0;"
             "INSERT INTO settings (key, value) VALUES ('player.volume', '0.500000'), ('ui.theme', 'light');");
    db.exec ("COMMIT");
}

void damage (const juce::File& file, Damage how)
{
    // Fixed seed, so each kind of damage spoils the same bytes on every run.
    juce::Random noise (1234);
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        ADD_FAILURE() << "couldn't read " << file.getFullPathName();

    switch (how)
    {
        case Damage::randomBytes:
            // The file becomes 64 KiB of noise, header included, whatever its size was before.
            bytes.setSize (64 * 1024);
            overwrite (bytes, 0, bytes.getSize(), noise);
            break;

        case Damage::truncated:
            // Keeps the first half of the bytes: 200000 becomes 100000.
            bytes.setSize (bytes.getSize() / 2);
            break;

        case Damage::newerVersion:
        {
            sqlite3* raw = nullptr;
            // Changed through SQLite, so the file stays well formed and only its schema version
            // claims to be newer; it returns before rewrite, so the loaded bytes go unused.
            sqlite3_open (file.getFullPathName().toRawUTF8(), &raw);
            sqlite3_exec (raw, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
            sqlite3_close (raw);
            return;
        }

        case Damage::scrambledPages:
        {
            const auto pageSize = pageSizeOf (bytes);
            // Three pages around the middle: 40 pages of 4096 give middle 20, so pages 19 to 21
            // are overwritten, 12288 bytes from offset 77824.
            const auto middle = bytes.getSize() / pageSize / 2;
            overwrite (bytes, (middle - 1) * pageSize, 3 * pageSize, noise);
            break;
        }
    }
    rewrite (file, bytes);
}

const char* nameOf (Damage how)
{
    switch (how)
    {
        case Damage::randomBytes:    return "RandomBytes";
        case Damage::truncated:      return "Truncated";
        case Damage::newerVersion:   return "NewerVersion";
        case Damage::scrambledPages: return "ScrambledPages";
    }
    // Reached only for a value outside the four named ones.
    return "";
}

juce::String fileHash (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};
    // Hex SHA-256 of the whole file; empty when the file cannot be read.
    return juce::SHA256 (bytes).toHexString();
}

juce::int64 songCount (const juce::File& file)
{
    sqlite3* raw = nullptr;
    sqlite3_stmt* query = nullptr;
    juce::int64 count = -1;
    // Opened read-only; the count stays -1 when opening, preparing or stepping fails, for example
    // on a damaged file or one with no songs table.
    if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2 (raw, "SELECT count(*) FROM songs", -1, &query, nullptr) == SQLITE_OK
        && sqlite3_step (query) == SQLITE_ROW)
        count = sqlite3_column_int64 (query, 0);
    // Both calls accept a null handle, so this cleanup runs whichever step failed; the close is
    // needed even when the open fails, since a handle may still be returned.
    sqlite3_finalize (query);
    sqlite3_close (raw);
    return count;
}
} // namespace zelvo::test
