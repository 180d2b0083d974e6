// The window's pixel buffers: windowBufferCount XRGB8888 wl_shm buffers of
// the canvas's size at a scale, in one shared-memory file.
#pragma once

#include "buffer_rows.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct wl_buffer;
struct wl_shm;

struct ShmBuffers {
    std::array<wl_buffer*, windowBufferCount> buffers{};
    std::array<std::uint32_t*, windowBufferCount> pixels{};
    void* mapping = nullptr;
    std::size_t mappedBytes = 0;
    int scale = 1;
    int pitchPixels = 0; // canvasWidth * scale
};

// Makes the buffers; listener gets each buffer's release, with data. Empty
// on success, else why not.
struct wl_buffer_listener;
std::string makeShmBuffers(ShmBuffers& made, wl_shm* shm, int scale, const wl_buffer_listener* listener, void* data);

// Destroys the buffers and unmaps their memory; the compositor keeps
// showing what it had, as the memory is no longer written.
void destroyShmBuffers(ShmBuffers& made);
