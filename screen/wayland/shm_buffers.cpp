/*
 * Puts the window's buffers in one anonymous memory file, mapped here and shared with the
 * compositor through a wl_shm pool. makeShmBuffers sizes and maps the file, then cuts it into
 * equal buffers. destroyShmBuffers undoes this and resets the record, so it can also be called on
 * one that was never filled.
 */
#include "shm_buffers.h"

#include "canvas_size.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>

namespace {

std::string systemFailure(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

} // namespace

std::string makeShmBuffers(ShmBuffers& made, wl_shm* shm, const BufferGeometry& geometry,
                           const wl_buffer_listener* listener, void* data) {
    const int width = geometry.width;
    const int height = geometry.height;
    const std::size_t bufferBytes = static_cast<std::size_t>(width) * height * 4;
    const std::size_t poolBytes = bufferBytes * windowBufferCount;
    // Four bytes a pixel here as well. The staging area comes after poolBytes, and the pool is
    // created with poolBytes alone, so it lies outside what the buffers are cut from.
    const std::size_t stagingBytes = geometry.viewport ? std::size_t{canvasWidth} * canvasHeight * 4 : 0;
    const std::size_t totalBytes = poolBytes + stagingBytes;
    const int fd = memfd_create("ombrelquazit-window", MFD_CLOEXEC);
    if (fd < 0) return systemFailure("cannot make the window's shared memory");
    if (ftruncate(fd, static_cast<off_t>(totalBytes)) != 0) {
        // The text is made before close, which may change errno.
        std::string failure = systemFailure("cannot size the window's shared memory");
        close(fd);
        return failure;
    }
    void* mapping = mmap(nullptr, totalBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED) {
        std::string failure = systemFailure("cannot map the window's shared memory");
        close(fd);
        return failure;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(poolBytes));
    close(fd); // the compositor has its own descriptor once the request is sent
    // made is first written here, so a failure above leaves it as it was.
    made.mapping = mapping;
    made.mappedBytes = totalBytes;
    made.geometry = geometry;
    // The pointer counts 32-bit pixels, hence the byte sizes divided by 4.
    made.memory.staging = geometry.viewport ? static_cast<std::uint32_t*>(mapping) + poolBytes / 4 : nullptr;
    for (int index = 0; index < windowBufferCount; ++index) {
        const auto offset = static_cast<std::int32_t>(bufferBytes * index);
        made.buffers[index] = wl_shm_pool_create_buffer(pool, offset, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
        made.memory.pixels[index] = static_cast<std::uint32_t*>(mapping) + bufferBytes / 4 * index;
        wl_buffer_add_listener(made.buffers[index], listener, data);
    }
    // The buffers keep the pool's memory alive.
    wl_shm_pool_destroy(pool);
    return {};
}

void destroyShmBuffers(ShmBuffers& made) {
    for (wl_buffer*& buffer : made.buffers) {
        if (buffer != nullptr) wl_buffer_destroy(buffer);
        // Cleared through the reference, so a second call finds nothing to destroy.
        buffer = nullptr;
    }
    if (made.mapping != nullptr) munmap(made.mapping, made.mappedBytes);
    made.mapping = nullptr;
    made.memory = {};
    made.geometry = {};
}
