#pragma once
// The forms in which a virtual-time run is handed out, shared by the recorder
// and the web page's virtual-time mode so that both write the same bytes.
#include <cstddef>
#include <cstdint>

// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320): zlib's
// own where zlib is linked, the same from tables in the page.
uint32_t recording_crc32(const uint8_t* bytes, std::size_t size);

// The CRC of a whole frame (vga_memory_size bytes), as recording_crc32 gives
// it, worked out from the frame it was last given where only some rows changed.
uint32_t recording_frame_crc(const uint8_t* memory);

// One line of a frame trace, "<n> <crc of the graphics memory> <crc of the
// colour table>\n" with the CRCs as eight lowercase hex digits. Returns its length.
inline constexpr int recording_trace_line_capacity = 48;
int recording_trace_line(char out[recording_trace_line_capacity], long n, const uint8_t* memory,
                         const uint8_t* colours);

// A canonical header of a 16-bit mono PCM WAV file holding `data_bytes` of samples.
inline constexpr int recording_wav_header_size = 44;
void recording_wav_header(uint8_t out[recording_wav_header_size], uint32_t rate,
                          uint32_t data_bytes);

// Samples as the file stores them: 16-bit little-endian.
void recording_wav_samples(uint8_t* out, const int16_t* samples, long count);
