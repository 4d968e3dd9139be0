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

/// What a module with the gradient writes: the heights, and the gradients, 2
/// floats per sample (d/dx, d/dy), both row after row from the lowest y.
struct HeightsAndGradients {
    std::vector<float> heights;
    std::vector<float> gradients;
};

/// Runs a SPIR-V compute shader of the spirv target on a CPU Vulkan device
/// (Mesa's lavapipe): its heights buffer at set 0 binding 0 (and its
/// gradients buffer at binding 1), the grid as push constants, one dispatch,
/// the buffers read back.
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
    /// The same for a module made with the gradient; both empty when a step
    /// fails.
    HeightsAndGradients runWithGradients(const std::vector<std::uint32_t>& words, const ComputeGrid& grid,
                                         std::string& error);

    /// The device's name ("llvmpipe (LLVM ...)").
    const std::string& deviceName() const { return m_deviceName; }

private:
    VulkanCompute() = default;
    /// One dispatch with a storage buffer per entry of `outputs` (set 0, at
    /// its binding, `components` floats per sample), each read back into its
    /// values.
    struct Output {
        std::uint32_t binding;
        unsigned components;
        std::vector<float> values;
    };
    bool dispatch(const std::vector<std::uint32_t>& words, const ComputeGrid& grid, std::vector<Output>& outputs,
                  std::string& error);
    struct Handles;
    std::unique_ptr<Handles> m_handles;
    std::string m_deviceName;
};

} // namespace orvtest
