#pragma once

#include <fileref.h>

namespace zelvo
{
/** Teaches TagLib the two music file types it does not recognise by name:
    ".alac" files are MP4 files, and ".aac" files are raw ADTS streams
    (AdtsFile). Registered by prepareTagLib(). */
class TagFileTypeResolver : public TagLib::FileRef::StreamTypeResolver
{
public:
    TagLib::File* createFile (TagLib::FileName fileName, bool readAudioProperties,
                              TagLib::AudioProperties::ReadStyle style) const override;

    /** The same for a file opened as a stream, judged by the stream's name. */
    TagLib::File* createFileFromStream (TagLib::IOStream* stream, bool readAudioProperties,
                                        TagLib::AudioProperties::ReadStyle style) const override;

    /** TagLib takes any bytes named .mp3, .wav or .aif(f) for a valid file of
        that type, and would happily write a tag into them. True when the file
        really holds that kind of audio (an MPEG frame, a RIFF WAVE or an
        AIFF form); files of other types pass. */
    static bool holdsAudio (TagLib::File& file);
};
} // namespace zelvo
