// Clip encoding with libavformat/libavcodec (see encoder.h).
#include "encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace sampledisc {

namespace {

// Turns a clip description into a finished media file, and a pixel array into a BMP. The libav
// objects of one run sit in a single Output, whose destructor releases them on each return path.
// encode_clip sets up the muxer and encoders, writes the header, then draws, converts and encodes
// one picture at a time, following each with enough sound to reach that picture's end. Pictures
// and sound both go through drain, which hands finished packets to the muxer. Both encoders must
// be flushed before the trailer is written.
constexpr int kAviAudioRate = 22050;       // Hz, mono PCM
constexpr int kMpegAudioRate = 44100;      // Hz, stereo MP2
constexpr int kMpegVideoBitrate = 1150000; // bits per second at 320 x 240
constexpr int kMp2Bitrate = 128000;
constexpr int kMuxMaxDelay = 700000; // microseconds of buffering the MPEG muxer may assume

std::string av_error(int rc) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, buf, sizeof buf);
    return buf;
}

// Owns the libav objects of one encode. The pointers start null and the free functions accept
// null, so an early return at any stage of encode_clip cleans up just what was made. vst and ast
// belong to fmt and go with it, so they are not freed separately.
struct Output {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* venc = nullptr;
    AVCodecContext* aenc = nullptr;
    AVStream* vst = nullptr;
    AVStream* ast = nullptr;
    AVFrame* vframe = nullptr;
    AVFrame* aframe = nullptr;
    AVPacket* pkt = nullptr;
    SwsContext* sws = nullptr;
    // Set only after avio_open succeeds, so the destructor closes just what encode_clip opened.
    bool opened_io = false;

    ~Output() {
        sws_freeContext(sws);
        av_packet_free(&pkt);
        av_frame_free(&vframe);
        av_frame_free(&aframe);
        avcodec_free_context(&venc);
        avcodec_free_context(&aenc);
        if (fmt) {
            // The I/O context is reached through fmt, so it has to be closed before fmt itself is
            // freed.
            if (opened_io) {
                avio_closep(&fmt->pb);
            }
            avformat_free_context(fmt);
        }
    }
};

// Sends a frame (or null to flush) and writes every packet that comes out.
bool drain(Output& out, AVCodecContext* enc, AVStream* st, AVFrame* frame, std::string* error) {
    // An encoder may hold frames back, so one frame in can give no packet, one or several. The
    // loop below empties the encoder before the next send, so the send is not refused for want of
    // output space.
    int rc = avcodec_send_frame(enc, frame);
    if (rc < 0) {
        *error = "encode: " + av_error(rc);
        return false;
    }
    for (;;) {
        rc = avcodec_receive_packet(enc, out.pkt);
        // EAGAIN means the encoder wants another frame, and EOF means a flush has finished. Both
        // are normal ends here.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return true;
        }
        if (rc < 0) {
            *error = "encode: " + av_error(rc);
            return false;
        }
        // The encoder stamps packets in its own time base, but avformat_write_header may have
        // given the stream another one. Without the rescale, pictures and sound would be timed
        // wrongly. This is why drain may run only after the header is written.
        av_packet_rescale_ts(out.pkt, enc->time_base, st->time_base);
        out.pkt->stream_index = st->index;
        // The muxer orders packets of the two streams by time. It takes over the packet's
        // reference and leaves out.pkt blank, so the same packet serves the next round.
        rc = av_interleaved_write_frame(out.fmt, out.pkt);
        if (rc < 0) {
            *error = "write: " + av_error(rc);
            return false;
        }
    }
}

// Returns a context that is allocated but not yet opened: the caller fills in the format fields,
// calls avcodec_open2 and owns the result. The codec is stored in the context, which is why
// callers can pass ctx->codec when opening.
AVCodecContext* make_encoder(AVCodecID id, std::string* error) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) {
        *error = std::string("no encoder for ") + avcodec_get_name(id);
        return nullptr;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (ctx) {
        ctx->thread_count = 1;
        ctx->flags |= AV_CODEC_FLAG_BITEXACT;
    }
    return ctx;
}

} // namespace

bool encode_clip(const ClipSpec& clip, std::string* error) {
    std::string scratch;
    // Lets callers pass null when they don't want the reason; the code below can then write to
    // *error without checking.
    if (!error) {
        error = &scratch;
    }
    // The MPEG muxer warns of buffer underflow for short low-rate clips; the files play.
    av_log_set_level(AV_LOG_FATAL);
    bool avi = clip.container == Container::Avi;
    Output out;
    int rc =
        avformat_alloc_output_context2(&out.fmt, nullptr, avi ? "avi" : "mpeg", clip.path.c_str());
    if (rc < 0 || !out.fmt) {
        *error = "output: " + av_error(rc);
        return false;
    }
    out.fmt->flags |= AVFMT_FLAG_BITEXACT;
    out.fmt->max_delay = kMuxMaxDelay;

    // Video.
    bool cinepak = avi && clip.avi_codec == AviCodec::Cinepak;
    out.venc = make_encoder(!avi      ? AV_CODEC_ID_MPEG1VIDEO
                            : cinepak ? AV_CODEC_ID_CINEPAK
                                      : AV_CODEC_ID_MPEG4,
                            error);
    if (!out.venc) {
        return false;
    }
    AVCodecContext* v = out.venc;
    v->width = clip.width;
    v->height = clip.height;
    v->time_base = AVRational{1, clip.fps};
    v->framerate = AVRational{clip.fps, 1};
    v->pix_fmt = cinepak ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUV420P;
    v->sample_aspect_ratio = AVRational{clip.pixel_aspect_num, clip.pixel_aspect_den};
    // An AVI gets a key frame at least once a second, since the group length equals the frame
    // rate; MPEG uses groups of at most 12 pictures.
    v->gop_size = avi ? clip.fps : 12;
    if (!avi) {
        // Scales the rate by picture area: 160 x 120 gives 1150000 * 19200 / 76800 = 287500 bits
        // per second. The cast comes first because the product at 320 x 240 is far beyond 32 bits.
        v->bit_rate = int64_t(kMpegVideoBitrate) * clip.width * clip.height / (320 * 240);
        v->max_b_frames = 2;
    } else if (!cinepak) {
        v->bit_rate = kMpegVideoBitrate;
    }
    // Must be settled before avcodec_open2, where the encoder decides whether its headers go into
    // extradata or into the packets. The stream parameters copied below carry that extradata to
    // the muxer.
    if (out.fmt->oformat->flags & AVFMT_GLOBALHEADER) {
        v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if ((rc = avcodec_open2(v, v->codec, nullptr)) < 0) {
        *error = "video encoder: " + av_error(rc);
        return false;
    }
    out.vst = avformat_new_stream(out.fmt, nullptr);
    if (!out.vst || avcodec_parameters_from_context(out.vst->codecpar, v) < 0) {
        *error = "video stream";
        return false;
    }
    // Only a hint to the muxer, which may choose another time base when the header is written.
    out.vst->time_base = v->time_base;
    out.vst->sample_aspect_ratio = v->sample_aspect_ratio;

    // Sound.
    if (clip.sound) {
        out.aenc = make_encoder(avi ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_MP2, error);
        if (!out.aenc) {
            return false;
        }
        AVCodecContext* a = out.aenc;
        a->sample_rate = avi ? kAviAudioRate : kMpegAudioRate;
        a->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&a->ch_layout, avi ? 1 : 2);
        // One tick per sample, so audio timestamps are plain sample counts.
        a->time_base = AVRational{1, a->sample_rate};
        if (!avi) {
            a->bit_rate = kMp2Bitrate;
        }
        if ((rc = avcodec_open2(a, a->codec, nullptr)) < 0) {
            *error = "audio encoder: " + av_error(rc);
            return false;
        }
        out.ast = avformat_new_stream(out.fmt, nullptr);
        if (!out.ast || avcodec_parameters_from_context(out.ast->codecpar, a) < 0) {
            *error = "audio stream";
            return false;
        }
        out.ast->time_base = a->time_base;
    }

    // Some muxers do their own I/O and must not be given a file, hence the check of the format
    // flag.
    if (!(out.fmt->oformat->flags & AVFMT_NOFILE)) {
        if ((rc = avio_open(&out.fmt->pb, clip.path.c_str(), AVIO_FLAG_WRITE)) < 0) {
            *error = "open " + clip.path + ": " + av_error(rc);
            return false;
        }
        out.opened_io = true;
    }
    AVDictionary* opts = nullptr;
    rc = avformat_write_header(out.fmt, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        *error = "header: " + av_error(rc);
        return false;
    }

    out.pkt = av_packet_alloc();
    out.vframe = av_frame_alloc();
    out.vframe->format = v->pix_fmt;
    out.vframe->width = v->width;
    out.vframe->height = v->height;
    if (av_frame_get_buffer(out.vframe, 0) < 0) {
        *error = "frame buffer";
        return false;
    }
    // BGR0 names the byte order in memory: blue, green, red, unused. That is how a 0x00RRGGBB word
    // lies on a little-endian machine. The size stays the same, so only the pixel format changes.
    out.sws = sws_getContext(clip.width, clip.height, AV_PIX_FMT_BGR0, clip.width, clip.height,
                             v->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                             nullptr, nullptr);
    std::vector<uint32_t> px(size_t(clip.width) * clip.height);

    int audio_chunk = 0;
    int64_t samples_done = 0;
    if (out.aenc) {
        // MP2 dictates its frame size, while PCM reports 0 and takes any length, so 1024 is used
        // there.
        audio_chunk = out.aenc->frame_size > 0 ? out.aenc->frame_size : 1024;
        out.aframe = av_frame_alloc();
        out.aframe->format = out.aenc->sample_fmt;
        out.aframe->nb_samples = audio_chunk;
        out.aframe->sample_rate = out.aenc->sample_rate;
        av_channel_layout_copy(&out.aframe->ch_layout, &out.aenc->ch_layout);
        if (av_frame_get_buffer(out.aframe, 0) < 0) {
            *error = "audio buffer";
            return false;
        }
    }
    // The sound is as long as the pictures: 75 frames at 15 per second and 22050 Hz make 110250
    // samples.
    int64_t total_samples = out.aenc ? int64_t(clip.frames) * out.aenc->sample_rate / clip.fps : 0;

    for (int i = 0; i < clip.frames; ++i) {
        clip.draw(i, px.data());
        // The encoder may still hold a reference to the last frame's buffer, for instance while it
        // reorders B-frames. This call gives vframe a buffer of its own in that case, so the new
        // picture doesn't overwrite one still in use.
        if (av_frame_make_writable(out.vframe) < 0) {
            *error = "frame not writable";
            return false;
        }
        const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(px.data())};
        int src_stride[1] = {clip.width * 4};
        sws_scale(out.sws, src, src_stride, 0, clip.height, out.vframe->data, out.vframe->linesize);
        out.vframe->pts = i;
        if (!drain(out, v, out.vst, out.vframe, error)) {
            return false;
        }
        // Sound up to the end of this frame.
        int64_t until = out.aenc ? int64_t(i + 1) * out.aenc->sample_rate / clip.fps : 0;
        while (out.aenc && samples_done < until && samples_done < total_samples) {
            if (av_frame_make_writable(out.aframe) < 0) {
                *error = "audio frame not writable";
                return false;
            }
            int channels = out.aenc->ch_layout.nb_channels;
            auto* s = reinterpret_cast<int16_t*>(out.aframe->data[0]);
            for (int k = 0; k < audio_chunk; ++k) {
                int64_t n = samples_done + k;
                // The last chunk is filled up with silence. With 110250 samples in chunks of 1024,
                // the 108th chunk ends at 110592, so its final 342 samples are zero.
                double value =
                    n < total_samples ? clip.sound(double(n) / out.aenc->sample_rate) : 0.0;
                // Clamping comes before the conversion, so a tune louder than full scale is
                // clipped instead of wrapping round. Full scale is 32000, just inside the 16-bit
                // range.
                auto q = static_cast<int16_t>(
                    std::lround(std::fmax(-1.0, std::fmin(1.0, value)) * 32000));
                for (int c = 0; c < channels; ++c) {
                    s[k * channels + c] = q;
                }
            }
            out.aframe->pts = samples_done;
            samples_done += audio_chunk;
            if (!drain(out, out.aenc, out.ast, out.aframe, error)) {
                return false;
            }
        }
    }
    // Flushing releases the pictures the encoder still holds; without it the end of the clip would
    // be lost.
    if (!drain(out, v, out.vst, nullptr, error)) {
        return false;
    }
    if (out.aenc && !drain(out, out.aenc, out.ast, nullptr, error)) {
        return false;
    }
    if ((rc = av_write_trailer(out.fmt)) < 0) {
        *error = "trailer: " + av_error(rc);
        return false;
    }
    return true;
}

ClipSpec solid_clip(const std::string& path, Container container, int w, int h, int fps, int frames,
                    std::function<uint32_t(int frame)> colour) {
    ClipSpec clip;
    clip.path = path;
    clip.container = container;
    clip.avi_codec = AviCodec::Mpeg4;
    clip.width = w;
    clip.height = h;
    clip.fps = fps;
    clip.frames = frames;
    // Captures by value, because the clip is used after this function has returned and its
    // arguments are gone. The sound member stays empty, so encode_clip makes no audio stream.
    clip.draw = [=](int i, uint32_t* px) { std::fill(px, px + w * h, colour(i)); };
    return clip;
}

bool write_bmp24(const std::string& path, int width, int height, const uint32_t* px) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16,
    // while a width of 112 needs 336 and takes no padding.
    int row = (width * 3 + 3) & ~3;
    uint32_t image = uint32_t(row) * height;
    // 54 is the 14-byte file header plus the 40-byte info header. The zero fill supplies the row
    // padding and the header fields not set below.
    std::vector<uint8_t> file(54 + image, 0);
    // Writes byte by byte, low byte first, so the header comes out little-endian on any host.
    auto put16 = [&](size_t at, uint32_t v) {
        file[at] = v & 255;
        file[at + 1] = (v >> 8) & 255;
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, image);
    put32(38, 2835); // 72 dpi
    put32(42, 2835);
    for (int y = 0; y < height; ++y) {
        // A positive height in the header means the bottom row is stored first, so picture row 0
        // goes to the end of the file.
        uint8_t* dst = &file[54 + size_t(height - 1 - y) * row];
        for (int x = 0; x < width; ++x) {
            uint32_t p = px[size_t(y) * width + x];
            dst[x * 3] = p & 255;
            dst[x * 3 + 1] = (p >> 8) & 255;
            dst[x * 3 + 2] = (p >> 16) & 255;
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // Buffered data may reach the disk only at the close, so its result counts too. Closing comes
    // first in the expression so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

} // namespace sampledisc
