// Little-endian numbers of the table file's header, read from and written
// into byte arrays. Every number of more than one byte in the file is stored
// lowest byte first, whatever the machine's own order.
#ifndef NELVAS_TABLE_LITTLE_ENDIAN_H_
#define NELVAS_TABLE_LITTLE_ENDIAN_H_

#include <cstdint>

inline uint16_t GetUInt16LE(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t GetUInt32LE(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
         (uint32_t{bytes[3]} << 24);
}

inline void PutUInt16LE(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutUInt32LE(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

#endif  // NELVAS_TABLE_LITTLE_ENDIAN_H_
