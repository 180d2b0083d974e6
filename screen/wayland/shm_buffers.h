// The window's pixel buffers: windowBufferCount XRGB8888 wl_shm buffers of
// one geometry in one shared-memory file, which also holds, past what the
// compositor is given, the staging area of a fractional scale.
#pragma once

#include "buffer_geometry.h"
#include "pass_plan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct wl_buffer;
struct wl_shm;

struct ShmBuffers {
    std::array<wl_buffer*, windowBufferCount> buffers{};
    BufferMemory memory;
    void* mapping = nullptr;
    std::size_t mappedBytes = 0;
    BufferGeometry geometry;
};

// Makes the buffers; listener gets each buffer's release, with data. Empty
// on success, else why not.
struct wl_buffer_listener;
std::string makeShmBuffers(ShmBuffers& made, wl_shm* shm, const BufferGeometry& geometry,
                           const wl_buffer_listener* listener, void* data);

// Destroys the buffers and unmaps their memory; the compositor keeps
// showing what it had, as the memory is no longer written.
void destroyShmBuffers(ShmBuffers& made);
