/*
 * Works out what ffmpeg is told: the container from the file name, the codecs from container and
 * losslessness, and the frame size and rate from the scale and the VGA timing. plan_video joins
 * these into one argument list whose order matters, since ffmpeg applies options to the next input
 * or output named after them. The raw pipes carry no header, so the caller must send exactly the
 * pixel format in plan.frames at exactly the scaled size.
 */
#include "tools/intro_record/video_encoding.h"

#include <cctype>
#include <numeric>

#include "platform/headless/headless.h"
#include "platform/vga.h"
#include "tools/intro_record/ffmpeg_process.h"

namespace {
std::string lower_case(std::string text) {
  // tolower is undefined for negative values, which a plain char gives for bytes above 127 where
  // it is signed; hence the cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ends_with(const std::string& text, const std::string& end) {
  // Strictly longer, so a name that is only the extension does not match: "a.mkv" does, ".mkv"
  // does not.
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string pipe_of(int descriptor) { return "pipe:" + std::to_string(descriptor); }

void add(std::vector<std::string>& to, std::initializer_list<std::string> arguments) {
  to.insert(to.end(), arguments);
}

void add_inputs(std::vector<std::string>& a, raw_frames frames, frame_scale scale) {
  std::string size =
      std::to_string(scaled_width(scale)) + "x" + std::to_string(scaled_height(scale));
  // No probing, which would read seconds of one pipe before the other, while
  // the recorder waits to write the other; a deeper queue per input, so the
  // two pipes need not be read in lockstep.
  add(a, {"-probesize", "32", "-analyzeduration", "1", "-thread_queue_size", "64", "-f", "rawvideo",
          "-pix_fmt", frames == raw_frames::yuv420p ? "yuv420p" : "bgr0", "-video_size", size,
          "-framerate", frame_rate_fraction(), "-i", pipe_of(ffmpeg_frames_descriptor)});
  add(a, {"-probesize", "32", "-analyzeduration", "1", "-thread_queue_size", "64", "-f", "s16le",
          "-ar", std::to_string(headless_sound_rate), "-ac", "1", "-i",
          pipe_of(ffmpeg_sound_descriptor)});
  // Inputs are numbered in the order of their -i options, so 0 is the frames and 1 the sound;
  // swapping the two blocks above would break this.
  add(a, {"-map", "0:v", "-map", "1:a"});
}

// The frames come as BT.709 limited-range YUV already; say so in the stream.
void add_yuv_tags(std::vector<std::string>& a) {
  add(a, {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
          "-color_range", "tv"});
}

void add_h264(std::vector<std::string>& a) {
  // veryfast keeps a recording well ahead of real time; crf 16 keeps the
  // picture's flat areas and hard edges clean.
  add(a, {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-pix_fmt", "yuv420p"});
  add_yuv_tags(a);
}

void add_codecs(std::vector<std::string>& a, video_container container, bool lossless) {
  // The container plays no part here, as check_picture_options lets lossless through only with
  // Matroska. The YUV tags are left out because these frames are sent as RGB.
  if (lossless) {
    add(a, {"-c:v", "ffv1", "-level", "3", "-slices", "16", "-slicecrc", "1", "-c:a", "flac"});
    return;
  }
  switch (container) {
    case video_container::mp4:
      add_h264(a);
      // With faststart the index is moved to the front once the file is written, so a player can
      // begin before it has all of it.
      add(a, {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"});
      break;
    case video_container::matroska:
      add_h264(a);
      add(a, {"-c:a", "flac"});
      break;
    case video_container::webm:
      // For VP9 the zero bit rate makes crf a constant quality; with a rate set, crf would only be
      // a floor under that rate.
      add(a, {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1",
              "-crf", "24", "-b:v", "0", "-pix_fmt", "yuv420p"});
      add_yuv_tags(a);
      add(a, {"-c:a", "libopus", "-b:a", "160k"});
      break;
  }
}

const char* format_name(video_container container) {
  switch (container) {
    case video_container::mp4: return "mp4";
    case video_container::matroska: return "matroska";
    case video_container::webm: return "webm";
  }
  // Reached only by a value outside the enum; the switch covers every container.
  return "mp4";
}
}  // namespace

bool container_from_name(const std::string& path, video_container& container) {
  std::string name = lower_case(path);
  if (ends_with(name, ".mp4"))
    container = video_container::mp4;
  else if (ends_with(name, ".mkv"))
    container = video_container::matroska;
  else if (ends_with(name, ".webm"))
    container = video_container::webm;
  else
    return false;
  return true;
}

frame_scale default_video_scale(video_container container) {
  return container == video_container::webm ? frame_scale{2, 3} : frame_scale{2, 2};
}

bool scale_fits(video_container container, frame_scale scale) {
  // At 2 down the picture has 400 lines, and 4:3 would need 533.33 columns; at 3 down it is
  // 800x600, which is whole.
  return container != video_container::webm || scale.down % 3 == 0;
}

std::string frame_rate_fraction() {
  // The VGA constants give the period in seconds, so the rate is the denominator over the
  // numerator. For 359200 / 25175000 s the common divisor is 200, which leaves 125875/1796, about
  // 70.09 frames a second.
  long common = std::gcd(vga_refresh_denominator, vga_refresh_numerator);
  return std::to_string(vga_refresh_denominator / common) + "/" +
         std::to_string(vga_refresh_numerator / common);
}

video_plan plan_video(video_container container, bool lossless, frame_scale scale,
                      const std::string& output) {
  video_plan plan;
  // Lossless needs the RGB values untouched, as yuv420p would round them and halve the colour
  // resolution both ways.
  plan.frames = lossless ? raw_frames::bgr0 : raw_frames::yuv420p;
  std::vector<std::string>& a = plan.arguments;
  // With -nostdin ffmpeg cannot ask whether to overwrite the output, so the -y further down
  // answers beforehand.
  add(a, {"-hide_banner", "-nostdin", "-nostats", "-loglevel", "error"});
  add_inputs(a, plan.frames, scale);
  add_codecs(a, container, lossless);
  // The display aspect, from which the muxer stores the pixel aspect.
  add(a, {"-aspect", "4:3", "-f", format_name(container), "-y", output});
  return plan;
}
