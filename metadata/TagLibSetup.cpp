#include "metadata/TagLibSetup.h"

#include "metadata/TagFileTypeResolver.h"

#include <apetag.h>
#include <asftag.h>
#include <id3v1tag.h>
#include <id3v2tag.h>
#include <infotag.h>
#include <mp4tag.h>
#include <textidentificationframe.h>
#include <tpropertymap.h>
#include <xiphcomment.h>

namespace zelvo
{
namespace
{
// TagLib 1.13 fills several static key tables lazily (ID3v2's involved-people
// roles, the MP4 and ASF reverse key maps): only their construction is
// guarded, so two threads meeting them first would both insert into the same
// map. Running every tag type's property conversion once, on one thread,
// leaves those tables complete and only ever read afterwards.
void fillKeyTables()
{
    TagLib::ID3v2::TextIdentificationFrame::involvedPeopleMap();

    TagLib::PropertyMap everything;
    for (const auto* key : { "TITLE", "ARTIST", "ALBUMARTIST", "ALBUM", "GENRE", "COMPOSER", "COMMENT",
                             "DATE", "TRACKNUMBER", "DISCNUMBER", "LYRICS", "ARRANGER", "BPM" })
        everything.replace (key, TagLib::StringList ("1"));

    const auto convert = [&everything] (auto&& tag)
    {
        tag.setProperties (everything);
        tag.properties();
    };
    convert (TagLib::ID3v2::Tag());
    convert (TagLib::ID3v1::Tag());
    convert (TagLib::MP4::Tag());
    convert (TagLib::ASF::Tag());
    convert (TagLib::Ogg::XiphComment());
    convert (TagLib::APE::Tag());
    convert (TagLib::RIFF::Info::Tag());
}
} // namespace

void prepareTagLib()
{
    static const bool prepared = []
    {
        static const TagFileTypeResolver resolver;
        TagLib::FileRef::addFileTypeResolver (&resolver);
        fillKeyTables();
        return true;
    }();
    (void) prepared;
}
} // namespace zelvo
