/*
 * Holds the backend, the key configuration and a growing list of input devices. Device() creates
 * devices on demand with the stored repeat settings. SetRepeat() updates both the existing devices
 * and the values used for later ones. Poll() fills device 0 each frame through either the
 * configured or the fixed key mapping.
 */
#include "input/InputSystem.h"

#include "core/Report.h"

namespace ulv {

namespace {
// Devices a player number may name.
constexpr int kMaxDevices = 16;
}  // namespace

cInputSystem::cInputSystem(std::unique_ptr<InputBackend> backend) : m_backend(std::move(backend))
{
    // A null backend argument is replaced by the null input backend, so Poll() has a backend to
    // dereference from construction on.
    if (!m_backend) m_backend = CreateNullInput();
}

void cInputSystem::LoadKeyConfig(const std::string& cp932Path)
{
    if (!m_config.Load(cp932Path)) Report("key configuration: the default keys are used");
}

cInputDevice& cInputSystem::Device(int n)
{
    // An out-of-range number is reported and falls back to device 0, e.g. Device(16) and
    // Device(-1) both return device 0.
    if (n < 0 || n >= kMaxDevices) {
        ReportIndexError(n, kMaxDevices, sizeof(cInputDevice));
        n = 0;
    }
    while (m_devices.size() <= static_cast<size_t>(n)) {
        m_devices.emplace_back();
        m_devices.back().SetRepeat(m_repeatDelay, m_repeatInterval);
    }
    return m_devices[static_cast<size_t>(n)];
}

void cInputSystem::ClearHistories()
{
    for (cInputDevice& d : m_devices) {
        d.ClearHistory();
        d.ClearStateLists();
    }
}

void cInputSystem::SetRepeat(int delay, int interval)
{
    m_repeatDelay = delay;
    m_repeatInterval = interval;
    for (cInputDevice& d : m_devices) d.SetRepeat(delay, interval);
}

cInputSystem& Input()
{
    static cInputSystem input(CreateNullInput());
    return input;
}

void cInputSystem::Poll()
{
    cInputDevice& d = Device(0);
    if (m_config.bUse) d.PollConfig(*m_backend, m_config, kRepollFrames);
    else d.PollFixed(*m_backend, m_config, 0, 3, kRepollFrames);
}

}  // namespace ulv
