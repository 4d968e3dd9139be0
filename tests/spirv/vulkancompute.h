#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvtest {

/// A grid of samples as the compute shader's push constants give it.
struct ComputeGrid {
    float origin[2] = {0.0f, 0.0f};
    float spacing[2] = {1.0f, 1.0f};
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
};

/// Runs a SPIR-V compute shader of the spirv target on a CPU Vulkan device
/// (Mesa's lavapipe): its heights buffer at set 0 binding 0, the grid as push
/// constants, one dispatch, the heights read back.
class VulkanCompute {
public:
    /// Null, with the reason in `why`, when there is no Vulkan CPU device.
    static std::unique_ptr<VulkanCompute> create(std::string& why);
    ~VulkanCompute();
    VulkanCompute(const VulkanCompute&) = delete;
    VulkanCompute& operator=(const VulkanCompute&) = delete;

    /// The heights, row after row from the lowest y; empty, with the reason
    /// in `error`, when a step fails.
    std::vector<float> run(const std::vector<std::uint32_t>& words, const ComputeGrid& grid, std::string& error);

    /// The device's name ("llvmpipe (LLVM ...)").
    const std::string& deviceName() const { return m_deviceName; }

private:
    VulkanCompute() = default;
    struct Handles;
    std::unique_ptr<Handles> m_handles;
    std::string m_deviceName;
};

} // namespace orvtest
