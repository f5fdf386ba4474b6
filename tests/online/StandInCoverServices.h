#pragma once

#include "support/StandInHttpServer.h"

#include <mutex>

namespace zelvo::test
{
/** Stand-ins for Deezer's and the iTunes Search service's /search, answering
    with the hits whose title occurs in the query, and serving their cover
    images. Either service can be made to answer with a status of choice. */
class StandInCoverServices
{
public:
    StandInCoverServices();

    struct Hit
    {
        std::string artist, title, album;
        double seconds = 0.0;
        /** Served at this path by the service's own server, unless it is a full address. */
        std::string image;
    };

    void addDeezerHit (const Hit& hit);
    void addITunesHit (const Hit& hit);
    /** Bytes served at a path of either server. */
    void serveImage (const std::string& path, const std::string& bytes);
    /** Statuses for the search of each service (200: answer normally). */
    void setSearchStatus (int deezerStatus, int iTunesStatus);
    /** The Deezer search answers with this body instead. */
    void setDeezerBody (const std::string& body);

    StandInHttpServer deezer, iTunes;

private:
    HttpReply answer (bool isDeezer, const HttpRequest& request);

    std::mutex lock;
    std::vector<Hit> deezerHits, iTunesHits;
    std::map<std::string, std::string> images;
    int deezerSearchStatus = 200, iTunesSearchStatus = 200;
    std::string deezerBody;
};
} // namespace zelvo::test
