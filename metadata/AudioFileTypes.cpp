/*
 * Holds one table of extensions, recording who reads each type's tags and its MIME types, and
 * every method scans it in table order. find is the only lookup, and isSupported and canWriteTags
 * rest on its answer.
 */
#include "metadata/AudioFileTypes.h"

namespace zelvo
{
const std::vector<AudioFileTypes::Type>& AudioFileTypes::all()
{
    using T = Tags;
    // A function-local static, so the table is built once, on the first call, and later calls
    // return the same vector.
    static const std::vector<Type> types {
        { ".mp3", T::tagLib, "audio/mpeg" },
        { ".wav", T::tagLib, "audio/x-wav;audio/wav;audio/vnd.wave" },
        { ".aif", T::tagLib, "audio/x-aiff;audio/aiff" },
        { ".aiff", T::tagLib, "audio/x-aiff;audio/aiff" },
        { ".aifc", T::tagLib, "audio/x-aifc" },
        { ".flac", T::tagLib, "audio/flac;audio/x-flac" },
        { ".ogg", T::tagLib, "audio/ogg;audio/x-vorbis+ogg;audio/vorbis;audio/x-opus+ogg;audio/x-flac+ogg" },
        { ".oga", T::tagLib, "audio/ogg;audio/x-flac+ogg;audio/x-vorbis+ogg" },
        { ".spx", T::tagLib, "audio/x-speex;audio/x-speex+ogg" },
        { ".opus", T::tagLib, "audio/x-opus+ogg;audio/opus" },
        { ".m4a", T::tagLib, "audio/mp4;audio/x-m4a" },
        { ".m4b", T::tagLib, "audio/x-m4b" },
        { ".m4r", T::tagLib, "audio/x-m4r" },
        { ".alac", T::tagLib, "audio/x-alac" },
        { ".aac", T::tagLib, "audio/aac;audio/x-aac" },
        { ".wma", T::tagLib, "audio/x-ms-wma" },
        { ".wv", T::tagLib, "audio/x-wavpack" },
        { ".tta", T::tagLib, "audio/x-tta" },
        { ".mpc", T::tagLib, "audio/x-musepack" },
        { ".ape", T::tagLib, "audio/x-ape" },
        { ".mka", T::container, "audio/x-matroska" },
        { ".webm", T::container, "audio/webm" },
        { ".ac3", T::container, "audio/ac3;audio/x-ac3" },
        { ".eac3", T::container, "audio/eac3" },
        { ".shn", T::container, "audio/x-shorten" },
        { ".dsf", T::readOnly, "audio/x-dsf" },
        { ".dff", T::readOnly, "audio/x-dff" },
        { ".tak", T::readOnly, "audio/x-tak" },
    };
    return types;
}

const AudioFileTypes::Type* AudioFileTypes::find (const juce::File& file)
{
    // Lower-cased with its dot, so Song.MP3 matches ".mp3"; a name without an extension gives no
    // type.
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension.isEmpty())
        return nullptr;
    for (const auto& type : all())
        if (extension == type.extension)
            return &type;
    return nullptr;
}

bool AudioFileTypes::canWriteTags (const juce::File& file)
{
    const auto* type = find (file);
    // Only tagLib rows are writable; container and readOnly types, and unknown files, answer
    // false.
    return type != nullptr && type->tags == Tags::tagLib;
}

juce::String AudioFileTypes::cannotWriteMessage (const juce::File& file)
{
    return "ZELVO can't write tags into " + file.getFileExtension().toLowerCase() + " files yet";
}

juce::String AudioFileTypes::wildcards()
{
    juce::StringArray patterns;
    for (const auto& type : all())
        patterns.add (juce::String ("*") + type.extension);
    return patterns.joinIntoString (";");
}

juce::StringArray AudioFileTypes::mimeTypes()
{
    juce::StringArray result;
    for (const auto& type : all())
        for (const auto& mime : juce::StringArray::fromTokens (type.mimeTypes, ";", ""))
            result.addIfNotAlreadyThere (mime);
    return result;
}
} // namespace zelvo
