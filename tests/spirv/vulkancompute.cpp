/*
 * Runs a compute shader, given as SPIR-V words, on a Vulkan CPU device and returns the floats it
 * wrote for a grid of samples. create() opens the instance, the device and a compute queue, or
 * returns null with a reason. run() and runWithGradients() list the buffers they want filled and
 * leave the work to dispatch(), which builds the pipeline, submits one command buffer, waits for
 * it and copies the buffers back. The device and queue are shared by all runs of one object, while
 * everything else lives for a single dispatch.
 */
#include "vulkancompute.h"

#include "spirv/computeshader.h"

#include <vulkan/vulkan.h>

#include <cstring>
#include <utility>

namespace orvtest {

namespace interface = orv::spirv::interface;

// Owns the instance and the device. The physical device belongs to the instance and the queue to
// the device, so neither is destroyed here. A null member means that create() did not get that
// far.
struct VulkanCompute::Handles {
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    std::uint32_t queueFamily = 0;

    ~Handles()
    {
        // Vulkan requires a device to be destroyed before the instance it came from. If create()
        // stopped before making a device, just the instance is destroyed.
        if (device)
            vkDestroyDevice(device, nullptr);
        if (instance)
            vkDestroyInstance(instance, nullptr);
    }
};

namespace {

// Gives the numeric code, so result -9 from the first step reads "vkCreateInstance failed:
// VkResult -9".
std::string describe(const char* step, VkResult result)
{
    return std::string(step) + " failed: VkResult " + std::to_string(static_cast<int>(result));
}

// What one run creates, destroyed in reverse whatever step failed.
struct RunObjects {
    // Borrowed from Handles, which must outlive this object; the destructor below uses it but does
    // not destroy it.
    VkDevice device;
    // Entry n of both vectors belongs to entry n of the outputs passed to dispatch(), which uses
    // that index to write descriptors and to read results.
    std::vector<VkBuffer> buffers;
    std::vector<VkDeviceMemory> memories;
    VkShaderModule module = VK_NULL_HANDLE;
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkCommandPool commandPool = VK_NULL_HANDLE;

    explicit RunObjects(VkDevice owner) : device(owner) {}
    ~RunObjects()
    {
        // Vulkan's destroy and free functions ignore null handles, so members that a failed run
        // did not reach need no check. Destroying the command pool also frees its command buffer,
        // and destroying the descriptor pool frees its set, which is why neither is kept as a
        // member.
        vkDestroyCommandPool(device, commandPool, nullptr);
        vkDestroyDescriptorPool(device, pool, nullptr);
        vkDestroyPipeline(device, pipeline, nullptr);
        vkDestroyPipelineLayout(device, pipelineLayout, nullptr);
        vkDestroyDescriptorSetLayout(device, setLayout, nullptr);
        vkDestroyShaderModule(device, module, nullptr);
        // The buffers go before the memory bound to them, so no buffer is left referring to freed
        // memory.
        for (const VkBuffer buffer : buffers)
            vkDestroyBuffer(device, buffer, nullptr);
        for (const VkDeviceMemory memory : memories)
            vkFreeMemory(device, memory, nullptr);
    }
};

} // namespace

// Returns null and sets `why` when no usable device is found; on success `why` is left as it was.
std::unique_ptr<VulkanCompute> VulkanCompute::create(std::string& why)
{
    std::unique_ptr<VulkanCompute> compute(new VulkanCompute);
    compute->m_handles = std::make_unique<Handles>();
    // The handles are stored in the object from the start, so each early return below destroys
    // what was created up to then through ~Handles.
    Handles& handles = *compute->m_handles;
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "orv tests";
    // The same Vulkan version as the one the shader tests give to spirv-val.
    application.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo instanceInfo{};
    instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    instanceInfo.pApplicationInfo = &application;
    if (const VkResult result = vkCreateInstance(&instanceInfo, nullptr, &handles.instance); result != VK_SUCCESS) {
        // After a failed call the handle is not to be relied on, so it is cleared to keep ~Handles
        // from destroying it. The same is done for the device below.
        handles.instance = VK_NULL_HANDLE;
        why = describe("vkCreateInstance", result);
        return nullptr;
    }
    std::uint32_t count = 0;
    // The first call asks for the number of devices and the second fills the list. With none, the
    // list is empty and the code goes on to the message "no Vulkan CPU device among 0".
    vkEnumeratePhysicalDevices(handles.instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(handles.instance, &count, devices.data());
    for (const VkPhysicalDevice device : devices) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(device, &properties);
        // Takes the first device that runs on the processor. On a machine with a GPU the tests
        // still run on the software driver, and without such a driver create() fails even though a
        // GPU is there.
        if (properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU) {
            handles.physicalDevice = device;
            compute->m_deviceName = properties.deviceName;
            break;
        }
    }
    if (!handles.physicalDevice) {
        why = "no Vulkan CPU device among " + std::to_string(count) + " (mesa-vulkan-drivers has lavapipe)";
        return nullptr;
    }
    std::uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(handles.physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(handles.physicalDevice, &familyCount, families.data());
    // A separate flag is needed because 0 is a valid family index as well as the initial value of
    // queueFamily.
    bool found = false;
    for (std::uint32_t family = 0; family < familyCount && !found; ++family) {
        if (families[family].queueFlags & VK_QUEUE_COMPUTE_BIT) {
            handles.queueFamily = family;
            found = true;
        }
    }
    if (!found) {
        why = "the CPU device has no compute queue";
        return nullptr;
    }
    // The queue description keeps a pointer to this value, so it must live until vkCreateDevice
    // returns.
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = handles.queueFamily;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    // No extensions or optional features are requested, so the shaders run here must do with what
    // core Vulkan 1.0 offers.
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    if (const VkResult result = vkCreateDevice(handles.physicalDevice, &deviceInfo, nullptr, &handles.device);
        result != VK_SUCCESS) {
        handles.device = VK_NULL_HANDLE;
        why = describe("vkCreateDevice", result);
        return nullptr;
    }
    // Index 0 is the one queue that was requested from this family.
    vkGetDeviceQueue(handles.device, handles.queueFamily, 0, &handles.queue);
    return compute;
}

// Defined here, where Handles is a complete type, because deleting an object through unique_ptr
// needs its full definition.
VulkanCompute::~VulkanCompute() = default;

// Returns one height per sample. On failure the result is empty and `error` names the step that
// failed.
std::vector<float> VulkanCompute::run(const std::vector<std::uint32_t>& words, const ComputeGrid& grid,
                                      std::string& error)
{
    // The fields are the binding, the floats per sample and the values, which start empty and are
    // sized by dispatch().
    std::vector<Output> outputs{{interface::kHeightBinding, 1, {}}};
    if (!dispatch(words, grid, outputs, error))
        return {};
    return std::move(outputs[0].values);
}

// Returns two floats per sample for the gradients beside one for the height, so a grid of 3 by 2
// gives 6 heights and 12 gradient values. On failure both are empty.
HeightsAndGradients VulkanCompute::runWithGradients(const std::vector<std::uint32_t>& words,
                                                    const ComputeGrid& grid, std::string& error)
{
    // dispatch() makes a single descriptor set and binds it at kHeightSet, so a gradient buffer in
    // another set would not be found by the shader.
    static_assert(interface::kGradientSet == interface::kHeightSet, "one descriptor set holds both buffers");
    std::vector<Output> outputs{{interface::kHeightBinding, 1, {}}, {interface::kGradientBinding, 2, {}}};
    if (!dispatch(words, grid, outputs, error))
        return {};
    return {std::move(outputs[0].values), std::move(outputs[1].values)};
}

// Stops at the first checked step that fails, with `error` set, and RunObjects destroys what was
// made. The grid needs at least one column and one row, since Vulkan does not allow a buffer of
// size zero. The bindings in `outputs` must differ from each other.
bool VulkanCompute::dispatch(const std::vector<std::uint32_t>& words, const ComputeGrid& grid,
                             std::vector<Output>& outputs, std::string& error)
{
    const Handles& handles = *m_handles;
    RunObjects objects(handles.device);
    // Widened before the multiplication: 65536 columns by 65536 rows are 2^32 samples, which would
    // wrap to 0 in 32 bits.
    const VkDeviceSize samples = VkDeviceSize(grid.columns) * grid.rows;
    VkResult result;
    // Reads `result` by reference, so each step must store its return value there before this is
    // called.
    const auto failed = [&error, &result](const char* step) {
        if (result == VK_SUCCESS)
            return false;
        error = describe(step, result);
        return true;
    };

    VkPhysicalDeviceMemoryProperties memoryProperties;
    vkGetPhysicalDeviceMemoryProperties(handles.physicalDevice, &memoryProperties);
    // Host-visible memory can be mapped for reading, and coherent memory needs no explicit
    // invalidation before the processor reads it.
    const VkMemoryPropertyFlags wanted = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    for (const Output& output : outputs) {
        VkBufferCreateInfo bufferInfo{};
        bufferInfo.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
        // The size is in bytes: a grid of 16 by 16 with two components takes 256 * 2 * 4 = 2048.
        // The buffer is not cleared, so a sample that the shader does not write has no defined
        // value.
        bufferInfo.size = samples * output.components * sizeof(float);
        bufferInfo.usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
        bufferInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        // The null entry is added first and then filled in place, so the destructor knows of the
        // buffer as soon as it exists and a failed call leaves an entry of its own behind. The
        // memory below is handled the same way.
        objects.buffers.push_back(VK_NULL_HANDLE);
        result = vkCreateBuffer(handles.device, &bufferInfo, nullptr, &objects.buffers.back());
        if (failed("vkCreateBuffer"))
            return false;
        VkMemoryRequirements requirements;
        vkGetBufferMemoryRequirements(handles.device, objects.buffers.back(), &requirements);
        // The count itself, one past the last valid index, stands for "none found".
        std::uint32_t memoryType = memoryProperties.memoryTypeCount;
        for (std::uint32_t type = 0; type < memoryProperties.memoryTypeCount; ++type) {
            // Bit n of memoryTypeBits is set if the buffer may live in type n. With the bits 0110,
            // types 0 and 3 are ruled out whatever their properties.
            if ((requirements.memoryTypeBits & (1u << type)) &&
                (memoryProperties.memoryTypes[type].propertyFlags & wanted) == wanted) {
                memoryType = type;
                break;
            }
        }
        if (memoryType == memoryProperties.memoryTypeCount) {
            error = "no host-visible coherent memory";
            return false;
        }
        VkMemoryAllocateInfo allocation{};
        allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        // The driver's figure is used because it can be larger than the buffer's own size, through
        // alignment or padding.
        allocation.allocationSize = requirements.size;
        allocation.memoryTypeIndex = memoryType;
        objects.memories.push_back(VK_NULL_HANDLE);
        result = vkAllocateMemory(handles.device, &allocation, nullptr, &objects.memories.back());
        if (failed("vkAllocateMemory"))
            return false;
        result = vkBindBufferMemory(handles.device, objects.buffers.back(), objects.memories.back(), 0);
        if (failed("vkBindBufferMemory"))
            return false;
    }

    VkShaderModuleCreateInfo moduleInfo{};
    moduleInfo.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // Vulkan takes the code size in bytes, not in words.
    moduleInfo.codeSize = words.size() * sizeof(std::uint32_t);
    moduleInfo.pCode = words.data();
    result = vkCreateShaderModule(handles.device, &moduleInfo, nullptr, &objects.module);
    if (failed("vkCreateShaderModule"))
        return false;

    std::vector<VkDescriptorSetLayoutBinding> bindings(outputs.size());
    for (std::size_t index = 0; index < outputs.size(); ++index) {
        // The binding number comes from the output and need not equal its index in the list.
        bindings[index].binding = outputs[index].binding;
        bindings[index].descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        bindings[index].descriptorCount = 1;
        bindings[index].stageFlags = VK_SHADER_STAGE_COMPUTE_BIT;
    }
    const auto bindingCount = static_cast<std::uint32_t>(bindings.size());
    VkDescriptorSetLayoutCreateInfo setLayoutInfo{};
    setLayoutInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    setLayoutInfo.bindingCount = bindingCount;
    setLayoutInfo.pBindings = bindings.data();
    result = vkCreateDescriptorSetLayout(handles.device, &setLayoutInfo, nullptr, &objects.setLayout);
    if (failed("vkCreateDescriptorSetLayout"))
        return false;
    // The offset stays 0 from the initialisation, so the range covers the whole block that is
    // pushed below.
    VkPushConstantRange range{};
    range.stageFlags = VK_SHADER_STAGE_COMPUTE_BIT;
    range.size = interface::kPushConstantSize;
    VkPipelineLayoutCreateInfo pipelineLayoutInfo{};
    pipelineLayoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    // With a single layout the pipeline has just set 0, so kHeightSet, used when binding, has to
    // be 0.
    pipelineLayoutInfo.setLayoutCount = 1;
    pipelineLayoutInfo.pSetLayouts = &objects.setLayout;
    pipelineLayoutInfo.pushConstantRangeCount = 1;
    pipelineLayoutInfo.pPushConstantRanges = &range;
    result = vkCreatePipelineLayout(handles.device, &pipelineLayoutInfo, nullptr, &objects.pipelineLayout);
    if (failed("vkCreatePipelineLayout"))
        return false;
    VkComputePipelineCreateInfo pipelineInfo{};
    pipelineInfo.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
    pipelineInfo.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    pipelineInfo.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    pipelineInfo.stage.module = objects.module;
    // Must match the name of the entry point in the module; the Metal kernel made from it is
    // called main0 instead.
    pipelineInfo.stage.pName = "main";
    pipelineInfo.layout = objects.pipelineLayout;
    result = vkCreateComputePipelines(handles.device, VK_NULL_HANDLE, 1, &pipelineInfo, nullptr, &objects.pipeline);
    if (failed("vkCreateComputePipelines"))
        return false;

    // Sized for exactly one set with one storage buffer per output, which is all that a dispatch
    // allocates.
    VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, bindingCount};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &poolSize;
    result = vkCreateDescriptorPool(handles.device, &poolInfo, nullptr, &objects.pool);
    if (failed("vkCreateDescriptorPool"))
        return false;
    VkDescriptorSetAllocateInfo setInfo{};
    setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    setInfo.descriptorPool = objects.pool;
    setInfo.descriptorSetCount = 1;
    setInfo.pSetLayouts = &objects.setLayout;
    VkDescriptorSet set;
    result = vkAllocateDescriptorSets(handles.device, &setInfo, &set);
    if (failed("vkAllocateDescriptorSets"))
        return false;
    // Sized up front because each write keeps a pointer to its element here; growing the vector in
    // the loop could leave those pointers dangling.
    std::vector<VkDescriptorBufferInfo> bufferDescriptors(outputs.size());
    std::vector<VkWriteDescriptorSet> writes(outputs.size());
    for (std::size_t index = 0; index < outputs.size(); ++index) {
        bufferDescriptors[index] = {objects.buffers[index], 0, VK_WHOLE_SIZE};
        writes[index].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        writes[index].dstSet = set;
        writes[index].dstBinding = outputs[index].binding;
        writes[index].descriptorCount = 1;
        writes[index].descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        writes[index].pBufferInfo = &bufferDescriptors[index];
    }
    // The set must be written before it is bound below, since updating it afterwards would
    // invalidate the recorded commands.
    vkUpdateDescriptorSets(handles.device, bindingCount, writes.data(), 0, nullptr);

    VkCommandPoolCreateInfo commandPoolInfo{};
    commandPoolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    commandPoolInfo.queueFamilyIndex = handles.queueFamily;
    result = vkCreateCommandPool(handles.device, &commandPoolInfo, nullptr, &objects.commandPool);
    if (failed("vkCreateCommandPool"))
        return false;
    VkCommandBufferAllocateInfo commandInfo{};
    commandInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    commandInfo.commandPool = objects.commandPool;
    commandInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    commandInfo.commandBufferCount = 1;
    VkCommandBuffer commands;
    result = vkAllocateCommandBuffers(handles.device, &commandInfo, &commands);
    if (failed("vkAllocateCommandBuffers"))
        return false;
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commands, &begin);
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_COMPUTE, objects.pipeline);
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_COMPUTE, objects.pipelineLayout, interface::kHeightSet,
                            1, &set, 0, nullptr);
    // Each field is copied to its offset from the interface, so the layout does not depend on how
    // a C++ compiler would pad a struct.
    unsigned char constants[interface::kPushConstantSize];
    std::memcpy(constants + interface::kOriginOffset, grid.origin, sizeof grid.origin);
    std::memcpy(constants + interface::kSpacingOffset, grid.spacing, sizeof grid.spacing);
    // Columns come first, as x, and rows second, as y, in the same order as the group counts of
    // the dispatch.
    const std::uint32_t size[2] = {grid.columns, grid.rows};
    std::memcpy(constants + interface::kSizeOffset, size, sizeof size);
    vkCmdPushConstants(commands, objects.pipelineLayout, VK_SHADER_STAGE_COMPUTE_BIT, 0, sizeof constants, constants);
    // Rounds up to whole groups, so that a remainder is still covered. With a local size of 8, 17
    // columns would give (17 + 7) / 8 = 3 groups, or 24 invocations across; the ones past the grid
    // can be told by the size pushed above.
    vkCmdDispatch(commands, (grid.columns + interface::kLocalSizeX - 1) / interface::kLocalSizeX,
                  (grid.rows + interface::kLocalSizeY - 1) / interface::kLocalSizeY, 1);
    // Makes the shader's writes visible to the processor. Waiting for the queue shows that the
    // work has ended but does not by itself make the written data available to host reads.
    VkMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &barrier,
                         0, nullptr, 0, nullptr);
    vkEndCommandBuffer(commands);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    // No fence is passed because the wait below covers the whole queue. It must finish before this
    // function returns, as the destructor of `objects` destroys what the commands use.
    result = vkQueueSubmit(handles.queue, 1, &submit, VK_NULL_HANDLE);
    if (failed("vkQueueSubmit"))
        return false;
    result = vkQueueWaitIdle(handles.queue);
    if (failed("vkQueueWaitIdle"))
        return false;
    for (std::size_t index = 0; index < outputs.size(); ++index) {
        Output& output = outputs[index];
        // Sized to the samples alone, so padding in the allocation is not copied. If mapping fails
        // for a later output, earlier ones are already filled, but the callers drop them all when
        // false is returned.
        output.values.resize(samples * output.components);
        const VkDeviceSize bytes = output.values.size() * sizeof(float);
        void* mapped = nullptr;
        result = vkMapMemory(handles.device, objects.memories[index], 0, bytes, 0, &mapped);
        if (failed("vkMapMemory"))
            return false;
        std::memcpy(output.values.data(), mapped, bytes);
        vkUnmapMemory(handles.device, objects.memories[index]);
    }
    return true;
}

} // namespace orvtest
