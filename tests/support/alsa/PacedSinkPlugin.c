/* An ALSA playback device that consumes audio at the pace of a real sound
   card and throws it away. Used as the slave of ALSA's "file" plugin in the
   playback tests: the "null" slave accepts audio as fast as it is written,
   so a program would render minutes of sound in a moment and its read-ahead
   could never keep up. Behind this sink the captured file holds what a
   listener would have heard, in real time.

   Configuration (in an .asoundrc):
       pcm_type.zelvo_paced { lib "/path/to/libasound_module_pcm_zelvo_paced.so" }
       pcm.paced { type zelvo_paced  channels 2  format "FLOAT_LE" }

   "channels" (default 2) is the only channel count offered; "format" is
   "FLOAT_LE" (default) or "S16_LE". When the writer falls behind, the clock
   waits for it instead of running into an underrun. */

#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

typedef struct
{
    snd_pcm_ioplug_t io;
    int timerFd;
    uint64_t written;  /* frames accepted since prepare */
    double played;     /* frames the clock has consumed since prepare */
    uint64_t reported; /* frames told to ALSA as consumed, through the pointer */
    double lastTime;   /* seconds, monotonic; 0 while stopped */
} PacedSink;

static double nowSeconds (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

static void advanceClock (PacedSink* sink)
{
    if (sink->lastTime <= 0.0)
        return;

    const double now = nowSeconds();
    sink->played += (now - sink->lastTime) * (double) sink->io.rate;
    sink->lastTime = now;

    if (sink->played > (double) sink->written)
        sink->played = (double) sink->written;
}

static void setTimer (PacedSink* sink, int running)
{
    struct itimerspec spec;
    memset (&spec, 0, sizeof (spec));

    if (running && sink->io.rate > 0)
    {
        const double periodSeconds = (double) sink->io.period_size / (double) sink->io.rate;
        const long nanos = (long) (periodSeconds * 1e9);
        spec.it_interval.tv_sec = nanos / 1000000000L;
        spec.it_interval.tv_nsec = nanos % 1000000000L;
        spec.it_value = spec.it_interval;
    }

    timerfd_settime (sink->timerFd, 0, &spec, NULL);
}

static int pacedStart (snd_pcm_ioplug_t* io)
{
    PacedSink* sink = io->private_data;
    sink->lastTime = nowSeconds();
    setTimer (sink, 1);
    return 0;
}

static int pacedStop (snd_pcm_ioplug_t* io)
{
    PacedSink* sink = io->private_data;
    advanceClock (sink);
    sink->lastTime = 0.0;
    setTimer (sink, 0);
    return 0;
}

static int pacedPrepare (snd_pcm_ioplug_t* io)
{
    PacedSink* sink = io->private_data;
    sink->written = 0;
    sink->played = 0.0;
    sink->reported = 0;
    sink->lastTime = 0.0;
    setTimer (sink, 0);
    return 0;
}

static snd_pcm_sframes_t pacedPointer (snd_pcm_ioplug_t* io)
{
    PacedSink* sink = io->private_data;
    advanceClock (sink);

    /* ALSA sees only the pointer's position within the buffer. When a starved
       writer lets the whole buffer drain between two calls, the position comes
       round to where it was: ALSA would take the buffer for still full, and
       with the clock held at what was written nothing would move again, the
       writer blocked for good. Each call so reports less than a buffer; the
       rest follows on the next. */
    uint64_t target = (uint64_t) sink->played;
    if (target - sink->reported >= io->buffer_size)
        target = sink->reported + io->buffer_size - 1;
    sink->reported = target;
    return (snd_pcm_sframes_t) (sink->reported % io->buffer_size);
}

static snd_pcm_sframes_t pacedTransfer (snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                        snd_pcm_uframes_t offset, snd_pcm_uframes_t size)
{
    (void) areas;
    (void) offset;
    PacedSink* sink = io->private_data;
    sink->written += size;
    return (snd_pcm_sframes_t) size;
}

static int pacedPollRevents (snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds, unsigned short* revents)
{
    PacedSink* sink = io->private_data;
    uint64_t expirations;
    (void) nfds;

    if (pfd[0].revents & POLLIN)
    {
        ssize_t ignored = read (sink->timerFd, &expirations, sizeof (expirations));
        (void) ignored;
    }

    advanceClock (sink);
    const uint64_t queued = sink->written - (uint64_t) sink->played;
    const uint64_t space = queued >= io->buffer_size ? 0 : io->buffer_size - queued;
    *revents = space >= io->period_size ? POLLOUT : 0;
    return 0;
}

static int pacedClose (snd_pcm_ioplug_t* io)
{
    PacedSink* sink = io->private_data;
    close (sink->timerFd);
    free (sink);
    return 0;
}

static const snd_pcm_ioplug_callback_t pacedCallbacks = {
    .start = pacedStart,
    .stop = pacedStop,
    .pointer = pacedPointer,
    .transfer = pacedTransfer,
    .close = pacedClose,
    .prepare = pacedPrepare,
    .poll_revents = pacedPollRevents,
};

SND_PCM_PLUGIN_DEFINE_FUNC (zelvo_paced)
{
    snd_config_iterator_t i, next;
    long channels = 2;
    snd_pcm_format_t format = SND_PCM_FORMAT_FLOAT_LE;
    (void) root;

    if (stream != SND_PCM_STREAM_PLAYBACK)
        return -EINVAL;

    snd_config_for_each (i, next, conf)
    {
        snd_config_t* entry = snd_config_iterator_entry (i);
        const char* id;
        if (snd_config_get_id (entry, &id) < 0)
            continue;
        if (strcmp (id, "comment") == 0 || strcmp (id, "type") == 0 || strcmp (id, "hint") == 0)
            continue;
        if (strcmp (id, "channels") == 0)
        {
            if (snd_config_get_integer (entry, &channels) < 0 || channels < 1 || channels > 32)
                return -EINVAL;
            continue;
        }
        if (strcmp (id, "format") == 0)
        {
            const char* text;
            if (snd_config_get_string (entry, &text) < 0)
                return -EINVAL;
            format = snd_pcm_format_value (text);
            if (format != SND_PCM_FORMAT_FLOAT_LE && format != SND_PCM_FORMAT_S16_LE)
                return -EINVAL;
            continue;
        }
        SNDERR ("Unknown field %s", id);
        return -EINVAL;
    }

    PacedSink* sink = calloc (1, sizeof (PacedSink));
    if (sink == NULL)
        return -ENOMEM;

    sink->timerFd = timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (sink->timerFd < 0)
    {
        free (sink);
        return -errno;
    }

    sink->io.version = SND_PCM_IOPLUG_VERSION;
    sink->io.name = "ZELVO paced sink";
    sink->io.callback = &pacedCallbacks;
    sink->io.private_data = sink;
    sink->io.poll_fd = sink->timerFd;
    sink->io.poll_events = POLLIN;
    sink->io.mmap_rw = 0;

    int err = snd_pcm_ioplug_create (&sink->io, name, stream, mode);
    if (err < 0)
    {
        close (sink->timerFd);
        free (sink);
        return err;
    }

    static const unsigned int accessList[] = { SND_PCM_ACCESS_RW_INTERLEAVED, SND_PCM_ACCESS_RW_NONINTERLEAVED };
    const unsigned int formatList[] = { (unsigned int) format };

    if ((err = snd_pcm_ioplug_set_param_list (&sink->io, SND_PCM_IOPLUG_HW_ACCESS, 2, accessList)) < 0
        || (err = snd_pcm_ioplug_set_param_list (&sink->io, SND_PCM_IOPLUG_HW_FORMAT, 1, formatList)) < 0
        || (err = snd_pcm_ioplug_set_param_minmax (&sink->io, SND_PCM_IOPLUG_HW_CHANNELS, (unsigned int) channels, (unsigned int) channels)) < 0
        || (err = snd_pcm_ioplug_set_param_minmax (&sink->io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000)) < 0
        || (err = snd_pcm_ioplug_set_param_minmax (&sink->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20)) < 0
        || (err = snd_pcm_ioplug_set_param_minmax (&sink->io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64)) < 0)
    {
        snd_pcm_ioplug_delete (&sink->io);
        return err;
    }

    *pcmp = sink->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL (zelvo_paced);
