#include "metadata/TagFile.h"

#include "metadata/AdtsFile.h"
#include "metadata/AsfTagCheck.h"
#include "metadata/DsdFile.h"
#include "metadata/TakFile.h"
#include "metadata/TagFileTypeResolver.h"
#include "metadata/TagLibSetup.h"
#include "metadata/TrailingApeTag.h"

#include <id3v1tag.h>
#include <id3v2tag.h>
#include <trueaudiofile.h>

namespace zelvo
{
TagFile::TagFile (const juce::File& file, bool withAudioProperties, Access access)
{
    prepareTagLib();
    if (! AsfTagCheck::isSafeToOpen (file))
        return;
    if (access == Access::reading)
    {
        bounded = std::make_unique<BoundedFileStream> (file);
        if (! bounded->isOpen())
            return;
        ref = TagLib::FileRef (bounded.get(), withAudioProperties, TagLib::AudioProperties::Average);
    }
    else
    {
        ref = TagLib::FileRef (file.getFullPathName().toRawUTF8(), withAudioProperties,
                               TagLib::AudioProperties::Average);
    }
    if (! ref.isNull() && ! TagFileTypeResolver::holdsAudio (*ref.file()))
        ref = TagLib::FileRef();
}

namespace
{
// A True Audio file tagged by a tool that writes APEv2 instead of ID3.
bool hasOnlyApeTag (TagLib::TrueAudio::File& tta)
{
    const auto* id3v2 = tta.ID3v2Tag (false);
    const auto* id3v1 = tta.ID3v1Tag (false);
    return (id3v2 == nullptr || id3v2->isEmpty()) && (id3v1 == nullptr || id3v1->isEmpty())
        && TrailingApeTag::find (tta).has_value();
}
} // namespace

TagLib::PropertyMap TagFile::properties() const
{
    if (auto* adts = dynamic_cast<AdtsFile*> (ref.file()))
        return adts->properties();
    if (auto* dsd = dynamic_cast<DsdFile*> (ref.file()))
        return dsd->properties();
    if (auto* tak = dynamic_cast<TakFile*> (ref.file()))
        return tak->properties();
    if (auto* tta = dynamic_cast<TagLib::TrueAudio::File*> (ref.file()); tta != nullptr && hasOnlyApeTag (*tta))
        return TrailingApeTag::properties (*tta);
    return ref.file()->properties();
}

void TagFile::setProperties (const TagLib::PropertyMap& properties)
{
    if (auto* adts = dynamic_cast<AdtsFile*> (ref.file()))
        adts->setProperties (properties);
    else
        ref.file()->setProperties (properties);
}

bool TagFile::save()
{
    // True Audio tags are written as ID3; an APEv2 tag left behind would
    // still be read by other players, over what was written. Its text moves
    // into the ID3 tag first when nothing else was put there.
    auto* tta = dynamic_cast<TagLib::TrueAudio::File*> (ref.file());
    if (tta != nullptr && TrailingApeTag::find (*tta).has_value())
    {
        if (tta->ID3v2Tag (true)->properties().isEmpty())
            tta->ID3v2Tag (true)->setProperties (TrailingApeTag::properties (*tta));
        return ref.save() && TrailingApeTag::remove (*tta);
    }
    return ref.save();
}
} // namespace zelvo
