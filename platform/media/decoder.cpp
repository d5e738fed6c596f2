// FFmpeg decoding for the media devices (see decoder.h).
#include "media/decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace media {

namespace {

constexpr int kMaxDecodeErrors = 64;               // failed packets in a row before giving up
constexpr int kMaxFrameSide = 8192;                // pixels; larger claims are damage
constexpr double kDefaultFrameRate = 15;           // frames per second when the file does not say
constexpr int kDefaultAudioRate = 44100;           // Hz, when the source rate is unusable
constexpr int64_t kProbeSize = 4 << 20;            // bytes read to find the streams
constexpr int64_t kMaxCountedFileSize = 32 << 20;  // bytes; larger files are not counted
constexpr int64_t kMpegSeekLeadMs = 1000;          // an MPEG seek starts this much early
constexpr int64_t kThreadPictureBudget = 80 << 20; // bytes of pictures decoding threads hold
constexpr int64_t kPicturesPerThread = 3;          // pictures one frame thread holds
constexpr int kMaxDecodeThreads = 4;
// Timing that no real clip has: a declared rate below this (frames per second), or a
// picture due this long after the one before it or after the stated length (ms). Such
// timing comes from damage and would hold the screen on one picture for hours.
constexpr double kMinFrameRate = 0.9;
constexpr int64_t kMaxFrameGapMs = 3000;
constexpr int64_t kMaxOverrunMs = 3000;

void quiet_ffmpeg() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Damaged clips make the decoders chatty; errors are handled, not printed.
        av_log_set_level(std::getenv("VANTLE_FFMPEG_LOG") ? AV_LOG_WARNING : AV_LOG_QUIET);
    });
}

AVCodecContext* open_codec(AVStream* st, bool video) {
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
        return nullptr;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) {
        return nullptr;
    }
    if (avcodec_parameters_to_context(ctx, st->codecpar) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    ctx->pkt_timebase = st->time_base;
    // Clips of this size decode far faster than real time on one core; more threads
    // only add latency and CPU overhead. Larger clips use frame threads, each of which
    // holds pictures of its own: their number, bounded by a budget of picture memory,
    // is what the memory of a large clip comes to (a 4K clip gets two).
    int64_t picture = int64_t(st->codecpar->width) * st->codecpar->height * 3 / 2;
    int threads = 1;
    if (video && st->codecpar->width * st->codecpar->height > 720 * 576) {
        int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        threads = static_cast<int>(std::clamp<int64_t>(
            kThreadPictureBudget / std::max<int64_t>(picture * kPicturesPerThread, 1), 1,
            std::min(kMaxDecodeThreads, cores)));
    }
    ctx->thread_count = threads;
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

} // namespace

struct Decoder::Impl {
    std::string path;
    AVFormatContext* fmt = nullptr;
    int vindex = -1;
    int aindex = -1;
    AVCodecContext* vdec = nullptr;
    AVCodecContext* adec = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* scratch = nullptr;
    AVFrame* vframe = nullptr; // the last video frame, kept for scale_to
    bool have_vframe = false;
    // Two scalers, each kept for its destination size: a clip the display draws at its
    // own resolution is scaled to that size every frame and to the screen's now and then
    // (its first frame, a repaint), and neither should rebuild the other's tables.
    SwsContext* sws[2] = {};
    int sws_w[2] = {}, sws_h[2] = {};
    int sws_last = 0;
    SwrContext* swr = nullptr;
    int out_w = 0; // set_frame_size: pictures are scaled to this as they are decoded
    int out_h = 0;
    std::vector<uint32_t> out;
    bool have_out = false;
    int out_rate = kDefaultAudioRate;

    int width = 0;
    int height = 0;
    double aspect = 0; // display aspect ratio
    double fps = kDefaultFrameRate;
    int64_t duration_ms = 0;
    int64_t frames = 0;
    int64_t start_us = 0; // the container's start time, subtracted from every time
    std::string format;
    bool mpeg = false;

    bool input_done = false; // no more packets
    bool flushed = false;    // the decoders were told the end
    bool vdone = true;       // the video decoder gave its last frame
    bool adone = true;
    bool ended = false;
    int errors = 0;
    int64_t skip_until = -1; // drop output before this time (after a seek)
    int64_t last_vms = -1;
    int64_t next_ams = 0;

    // Scales picture f to w x h XRGB at dst; false on a scaler error.
    bool scale(AVFrame* f, uint32_t* dst, int w, int h, int stride);

    ~Impl() {
        sws_freeContext(sws[0]);
        sws_freeContext(sws[1]);
        swr_free(&swr);
        av_frame_free(&vframe);
        av_frame_free(&scratch);
        av_packet_free(&pkt);
        avcodec_free_context(&vdec);
        avcodec_free_context(&adec);
        avformat_close_input(&fmt);
    }

    int64_t to_ms(int64_t ts, AVRational tb) const {
        if (ts == AV_NOPTS_VALUE) {
            return -1;
        }
        int64_t ms = av_rescale_q(ts, tb, AVRational{1, 1000}) - start_us / 1000;
        return std::max<int64_t>(ms, 0);
    }

    void reset_flags() {
        input_done = false;
        flushed = false;
        vdone = vdec == nullptr;
        adone = adec == nullptr;
        ended = false;
        errors = 0;
        have_vframe = false;
        have_out = false;
        last_vms = -1;
        next_ams = 0;
    }
};

// Files that do not say how many pictures they hold (MPEG streams) are counted by
// reading their packets once, when they are small enough for that to be quick; the
// position returns to the start. 0 when not counted.
static int64_t count_frames(AVFormatContext* fmt, int vindex) {
    int64_t size = fmt->pb ? avio_size(fmt->pb) : -1;
    if (size <= 0 || size > kMaxCountedFileSize) {
        return 0;
    }
    AVPacket* pkt = av_packet_alloc();
    if (!pkt) {
        return 0;
    }
    int64_t n = 0;
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == vindex) {
            ++n;
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    if (av_seek_frame(fmt, -1, fmt->start_time == AV_NOPTS_VALUE ? 0 : fmt->start_time,
                      AVSEEK_FLAG_BACKWARD) < 0) {
        // Not seekable back to the start: the frame count is still right, the stream is
        // reopened by the caller's first seek.
        avformat_seek_file(fmt, -1, INT64_MIN, 0, 0, 0);
    }
    return n;
}

Decoder::Decoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Decoder::~Decoder() = default;

std::unique_ptr<Decoder> Decoder::open(const std::string& host_path, std::string* error,
                                       std::shared_ptr<void> hold) {
    quiet_ffmpeg();
    std::string scratch_error;
    if (!error) {
        error = &scratch_error;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = host_path;
    AVDictionary* opts = nullptr;
    av_dict_set_int(&opts, "probesize", kProbeSize, 0);
    int rc = avformat_open_input(&impl->fmt, host_path.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        impl->fmt = nullptr;
        *error = rc == AVERROR(ENOENT) ? "file not found" : "not a media file";
        return nullptr;
    }
    if (avformat_find_stream_info(impl->fmt, nullptr) < 0) {
        *error = "no stream information";
        return nullptr;
    }
    AVFormatContext* fmt = impl->fmt;
    impl->format = fmt->iformat && fmt->iformat->name ? fmt->iformat->name : "";
    impl->start_us = fmt->start_time == AV_NOPTS_VALUE ? 0 : fmt->start_time;

    int v = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (v >= 0 && !(fmt->streams[v]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        AVStream* st = fmt->streams[v];
        int w = st->codecpar->width;
        int h = st->codecpar->height;
        if (w > 0 && h > 0 && w <= kMaxFrameSide && h <= kMaxFrameSide) {
            impl->vdec = open_codec(st, true);
            if (impl->vdec) {
                impl->vindex = v;
                impl->width = w;
                impl->height = h;
                AVRational sar = av_guess_sample_aspect_ratio(fmt, st, nullptr);
                double pixel = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
                if (pixel < 0.1 || pixel > 10) {
                    pixel = 1.0; // damage, not a real pixel shape
                }
                impl->aspect = w * pixel / h;
                AVRational r = av_guess_frame_rate(fmt, st, nullptr);
                if (r.num > 0 && r.den > 0 && av_q2d(r) < kMinFrameRate && st->nb_frames != 1) {
                    *error = "damaged timing";
                    return nullptr;
                }
                if (r.num > 0 && r.den > 0 && av_q2d(r) >= 1 && av_q2d(r) <= 240) {
                    impl->fps = av_q2d(r);
                }
                AVCodecID id = st->codecpar->codec_id;
                impl->mpeg = (id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO) &&
                             (impl->format == "mpeg" || impl->format == "mpegvideo");
            }
        }
    }
    int a = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (a >= 0) {
        AVStream* st = fmt->streams[a];
        impl->adec = open_codec(st, false);
        if (impl->adec) {
            AVCodecContext* ac = impl->adec;
            int in_rate = ac->sample_rate;
            impl->out_rate = (in_rate >= 8000 && in_rate <= 48000) ? in_rate : kDefaultAudioRate;
            if (ac->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                int n = ac->ch_layout.nb_channels > 0 ? ac->ch_layout.nb_channels : 1;
                av_channel_layout_uninit(&ac->ch_layout);
                av_channel_layout_default(&ac->ch_layout, n);
            }
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (in_rate <= 0 ||
                swr_alloc_set_opts2(&impl->swr, &stereo, AV_SAMPLE_FMT_S16, impl->out_rate,
                                    &ac->ch_layout, ac->sample_fmt, in_rate, 0, nullptr) < 0 ||
                swr_init(impl->swr) < 0) {
                swr_free(&impl->swr);
                avcodec_free_context(&impl->adec);
            } else {
                impl->aindex = a;
            }
        }
    }
    if (impl->vindex < 0 && impl->aindex < 0) {
        *error = "no playable stream";
        return nullptr;
    }

    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) {
        impl->duration_ms = fmt->duration / 1000;
    } else {
        for (int i : {impl->vindex, impl->aindex}) {
            if (i >= 0 && fmt->streams[i]->duration > 0) {
                AVStream* st = fmt->streams[i];
                impl->duration_ms =
                    std::max<int64_t>(impl->duration_ms, av_rescale_q(st->duration, st->time_base,
                                                                      AVRational{1, 1000}));
            }
        }
    }
    if (impl->vindex >= 0) {
        AVStream* vst = fmt->streams[impl->vindex];
        // Time zero is the first picture, so that frame 0 is at 0 ms.
        if (vst->start_time != AV_NOPTS_VALUE) {
            impl->start_us = av_rescale_q(vst->start_time, vst->time_base, AV_TIME_BASE_Q);
        }
        int64_t n = vst->nb_frames;
        if (n <= 0) {
            n = count_frames(fmt, impl->vindex);
        }
        if (n <= 0) {
            n = static_cast<int64_t>(impl->duration_ms * impl->fps / 1000.0 + 0.5);
        }
        impl->frames = std::max<int64_t>(n, 1);
        impl->duration_ms = std::max<int64_t>(
            impl->duration_ms, static_cast<int64_t>(impl->frames * 1000.0 / impl->fps + 0.5));
    }

    impl->pkt = av_packet_alloc();
    impl->scratch = av_frame_alloc();
    impl->vframe = av_frame_alloc();
    if (!impl->pkt || !impl->scratch || !impl->vframe) {
        *error = "out of memory";
        return nullptr;
    }
    impl->reset_flags();
    auto decoder = std::unique_ptr<Decoder>(new Decoder(std::move(impl)));
    decoder->hold_ = std::move(hold);
    return decoder;
}

bool Decoder::has_video() const {
    return impl_->vindex >= 0;
}
bool Decoder::has_audio() const {
    return impl_->aindex >= 0;
}
int Decoder::width() const {
    return impl_->width;
}
int Decoder::height() const {
    return impl_->height;
}
double Decoder::frame_rate() const {
    return impl_->fps;
}
double Decoder::display_aspect() const {
    return impl_->aspect;
}
int64_t Decoder::duration_ms() const {
    return impl_->duration_ms;
}
int64_t Decoder::frame_count() const {
    return impl_->frames;
}
const std::string& Decoder::format_name() const {
    return impl_->format;
}
bool Decoder::is_mpeg() const {
    return impl_->mpeg;
}
int Decoder::audio_rate() const {
    return impl_->out_rate;
}

bool Decoder::reopen() {
    std::string error;
    auto fresh = open(impl_->path, &error);
    if (!fresh) {
        return false;
    }
    impl_ = std::move(fresh->impl_);
    impl_->out_w = out_w_;
    impl_->out_h = out_h_;
    return true;
}

bool Decoder::seek(int64_t ms) {
    Impl& d = *impl_;
    ms = std::max<int64_t>(ms, 0);
    bool ok;
    if (d.mpeg) {
        // An MPEG stream is searched by the times of its packs, which run ahead of the
        // pictures they carry: a search for a time lands after the picture that starts its
        // group, and the decoder then waits for the next group (up to half a second lost).
        // Search from earlier, from the first byte for the start; the pictures before `ms`
        // are skipped.
        int64_t from = ms - kMpegSeekLeadMs;
        ok = from <= 0
                 ? av_seek_frame(d.fmt, -1, 0, AVSEEK_FLAG_BYTE) >= 0
                 : av_seek_frame(d.fmt, -1, d.start_us + from * 1000, AVSEEK_FLAG_BACKWARD) >= 0;
    } else {
        ok = av_seek_frame(d.fmt, -1, d.start_us + ms * 1000, AVSEEK_FLAG_BACKWARD) >= 0;
    }
    if (ok) {
        if (d.vdec) {
            avcodec_flush_buffers(d.vdec);
        }
        if (d.adec) {
            avcodec_flush_buffers(d.adec);
        }
        if (d.swr) {
            swr_init(d.swr); // drop buffered samples
        }
        d.reset_flags();
    } else if (!reopen()) {
        impl_->ended = true;
        impl_->skip_until = ms;
        return false;
    }
    impl_->skip_until = ms;
    frame_ms_ = 0;
    audio_ms_ = 0;
    audio_.clear();
    return ok;
}

Decoder::Kind Decoder::next() {
    Impl& d = *impl_;
    if (d.ended) {
        return Kind::End;
    }
    double frame_ms = 1000.0 / d.fps;
    for (;;) {
        // Take what the decoders hold before feeding them more.
        if (d.vdec && !d.vdone) {
            int rc = avcodec_receive_frame(d.vdec, d.scratch);
            if (rc == 0) {
                int64_t ms =
                    d.to_ms(d.scratch->best_effort_timestamp, d.fmt->streams[d.vindex]->time_base);
                if (ms < 0) {
                    ms = d.last_vms < 0 ? 0 : d.last_vms + static_cast<int64_t>(frame_ms);
                }
                if ((d.last_vms >= 0 && ms - d.last_vms > kMaxFrameGapMs) ||
                    (d.duration_ms > 0 && ms > d.duration_ms + kMaxOverrunMs)) {
                    av_frame_unref(d.scratch);
                    break; // damaged timing: the clip ends here
                }
                d.last_vms = ms;
                if (d.skip_until >= 0 && ms + frame_ms / 2 < d.skip_until) {
                    av_frame_unref(d.scratch);
                    continue;
                }
                if (d.scratch->width <= 0 || d.scratch->height <= 0) {
                    av_frame_unref(d.scratch);
                    continue;
                }
                av_frame_unref(d.vframe);
                av_frame_move_ref(d.vframe, d.scratch);
                d.have_vframe = true;
                if (d.out_w > 0) {
                    // Scaled at once, and the decoded picture goes back to the decoder.
                    d.out.resize(size_t(d.out_w) * d.out_h);
                    d.have_out = d.scale(d.vframe, d.out.data(), d.out_w, d.out_h, d.out_w);
                    av_frame_unref(d.vframe);
                    d.have_vframe = false;
                }
                d.errors = 0;
                frame_ms_ = ms;
                return Kind::Video;
            }
            if (rc == AVERROR_EOF) {
                d.vdone = true;
            } else if (rc != AVERROR(EAGAIN) && ++d.errors > kMaxDecodeErrors) {
                break;
            }
        }
        if (d.adec && !d.adone) {
            int rc = avcodec_receive_frame(d.adec, d.scratch);
            if (rc == 0) {
                int64_t ms =
                    d.to_ms(d.scratch->best_effort_timestamp, d.fmt->streams[d.aindex]->time_base);
                if (ms < 0) {
                    ms = d.next_ams;
                }
                int in_samples = d.scratch->nb_samples;
                int64_t block_ms =
                    d.adec->sample_rate > 0 ? int64_t(in_samples) * 1000 / d.adec->sample_rate : 0;
                d.next_ams = ms + block_ms;
                if (!audio_enabled_ || (d.skip_until >= 0 && ms + block_ms <= d.skip_until)) {
                    av_frame_unref(d.scratch);
                    continue;
                }
                int out = swr_get_out_samples(d.swr, in_samples);
                if (out <= 0) {
                    av_frame_unref(d.scratch);
                    continue;
                }
                audio_.resize(size_t(out) * 2);
                uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(audio_.data())};
                int got =
                    swr_convert(d.swr, dst, out,
                                const_cast<const uint8_t**>(d.scratch->extended_data), in_samples);
                av_frame_unref(d.scratch);
                if (got <= 0) {
                    audio_.clear();
                    continue;
                }
                audio_.resize(size_t(got) * 2);
                audio_ms_ = ms;
                d.errors = 0;
                return Kind::Audio;
            }
            if (rc == AVERROR_EOF) {
                d.adone = true;
            } else if (rc != AVERROR(EAGAIN) && ++d.errors > kMaxDecodeErrors) {
                break;
            }
        }
        if (d.input_done) {
            if (d.flushed) {
                if (d.vdone && d.adone) {
                    break;
                }
                continue;
            }
            d.flushed = true;
            if (d.vdec) {
                avcodec_send_packet(d.vdec, nullptr);
            }
            if (d.adec) {
                avcodec_send_packet(d.adec, nullptr);
            }
            continue;
        }
        int rc = av_read_frame(d.fmt, d.pkt);
        if (rc < 0) {
            d.input_done = true;
            continue;
        }
        AVCodecContext* dec = nullptr;
        if (d.pkt->stream_index == d.vindex && video_enabled_) {
            dec = d.vdec;
        } else if (d.pkt->stream_index == d.aindex && audio_enabled_) {
            dec = d.adec;
        }
        if (dec) {
            rc = avcodec_send_packet(dec, d.pkt);
            if (rc < 0 && rc != AVERROR(EAGAIN) && ++d.errors > kMaxDecodeErrors) {
                av_packet_unref(d.pkt);
                break;
            }
        }
        av_packet_unref(d.pkt);
    }
    d.ended = true;
    return Kind::End;
}

bool Decoder::Impl::scale(AVFrame* f, uint32_t* dst, int w, int h, int stride) {
    // Enlarging, or reducing by less than half (a 1080p clip across a Full HD display):
    // the fast bilinear filter looks the same and costs a third. Reducing more: the area
    // filter, which averages the pixels a target pixel covers, at two thirds of the full
    // bilinear filter's cost (a 1080p clip in the theatre's frame).
    int flags = (w * 2 > f->width && h * 2 > f->height) ? SWS_FAST_BILINEAR : SWS_AREA;
    int i = sws_w[sws_last] == w && sws_h[sws_last] == h           ? sws_last
            : sws_w[1 - sws_last] == w && sws_h[1 - sws_last] == h ? 1 - sws_last
            : sws[sws_last]                                        ? 1 - sws_last
                                                                   : sws_last;
    sws[i] =
        sws_getCachedContext(sws[i], f->width, f->height, static_cast<AVPixelFormat>(f->format), w,
                             h, AV_PIX_FMT_BGR0, flags, nullptr, nullptr, nullptr);
    sws_w[i] = sws[i] ? w : 0;
    sws_h[i] = sws[i] ? h : 0;
    sws_last = i;
    if (!sws[i]) {
        return false;
    }
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(dst), nullptr, nullptr, nullptr};
    int strides[4] = {stride * 4, 0, 0, 0};
    return sws_scale(sws[i], f->data, f->linesize, 0, f->height, planes, strides) == h;
}

void Decoder::set_frame_size(int width, int height) {
    bool on = width > 0 && height > 0;
    out_w_ = on ? width : 0;
    out_h_ = on ? height : 0;
    if (impl_->out_w != out_w_ || impl_->out_h != out_h_) {
        impl_->have_out = false;
    }
    impl_->out_w = out_w_;
    impl_->out_h = out_h_;
}

bool Decoder::yuv420_planes(Planes* out) const {
    const Impl& d = *impl_;
    if (!d.have_vframe) {
        return false;
    }
    const AVFrame* f = d.vframe;
    auto format = static_cast<AVPixelFormat>(f->format);
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!f->data[i] || f->linesize[i] <= 0) {
            return false;
        }
        out->data[i] = f->data[i];
        out->pitches[i] = f->linesize[i];
    }
    out->width = f->width;
    out->height = f->height;
    out->full_range = format == AV_PIX_FMT_YUVJ420P || f->color_range == AVCOL_RANGE_JPEG;
    return true;
}

bool Decoder::scale_to(uint32_t* dst, int width, int height, int stride) {
    Impl& d = *impl_;
    if (!dst || width <= 0 || height <= 0 || stride < width) {
        return false;
    }
    if (d.have_vframe) {
        return d.scale(d.vframe, dst, width, height, stride);
    }
    if (!d.have_out || width != d.out_w || height != d.out_h) {
        return false;
    }
    for (int y = 0; y < height; ++y) {
        std::copy_n(d.out.data() + size_t(y) * width, width, dst + size_t(y) * stride);
    }
    return true;
}

} // namespace media
