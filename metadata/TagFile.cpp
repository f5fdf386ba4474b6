#include "metadata/TagFile.h"

#include "metadata/AdtsFile.h"
#include "metadata/AsfTagCheck.h"
#include "metadata/TagFileTypeResolver.h"
#include "metadata/TagLibSetup.h"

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

TagLib::PropertyMap TagFile::properties() const
{
    if (auto* adts = dynamic_cast<AdtsFile*> (ref.file()))
        return adts->properties();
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
    return ref.save();
}
} // namespace zelvo
