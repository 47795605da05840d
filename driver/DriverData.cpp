// The driver's data: the records and oscillograms of the controller and standard network
// transports, module commands, the enhanced network inputs, and the sink through which the
// simulation delivers what its devices send.
#include "Driver.h"

#include "RecordEncoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace zkdrv
{

// ---- Records and oscillograms ------------------------------------------------------------------------------------------

int32_t CDriver::GetData(uint32_t input, void* buffer, uint32_t size, uint32_t* count)
{
    // The lock is taken before the arguments are looked at, so the early returns pass through
    // CCallLock's destructor too: it nudges the pump first and then releases the mutex.
    CCallLock lock(*this);
    if (buffer == nullptr || count == nullptr)
        return ZKD_ERR_BAD_ARG;
    *count = 0;
    if (m_mode == ZKD_MODE_NONE)
        return ZKD_ERR_NOT_INIT;
    // The polling modes have a single queue, which belongs to input 0; enhanced inputs are read
    // through NetGetData instead.
    if (!PollMode() || input != 0)
        return ZKD_ERR_BAD_ARG;
    if (!InputOpen(input))
        return ZKD_ERR_NOT_INIT;
    if (size < DRV_RECORD_SIZE)
        return ZKD_ERR_BUFFER;
    // Advancing the engine is what delivers the records due by now through OnRecord, so it has to
    // come before the queue is read.
    Catchup();
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // Whole records only: bytes left over at the end of the buffer stay untouched.
    const uint32_t max = size / DRV_RECORD_SIZE;
    uint32_t n = m_poll.PopRecords(out, max);
    // Real records go first and the stress stream fills what is left. With room for 10 records and
    // 4 popped, StressFill writes from the fifth slot on and may add up to 6.
    if (m_engine->Stress() && n < max)
        n += m_engine->StressFill(input, out + static_cast<size_t>(n) * DRV_RECORD_SIZE, max - n);
    // Counted after the stress fill, and just for reads that got this far; refused calls do not
    // count as a look at the queue.
    if (n == 0)
        ++m_emptyReads[input];
    *count = n;
    return ZKD_OK;
}

// Hands over one whole oscillogram per call. The count is in bytes here, whereas GetData counts
// records; ZKD_OK with a count of 0 means that none waits.
int32_t CDriver::GetOsc(uint32_t input, void* buffer, uint32_t size, uint32_t* count)
{
    CCallLock lock(*this);
    if (buffer == nullptr || count == nullptr)
        return ZKD_ERR_BAD_ARG;
    *count = 0;
    if (!PollMode() || input != 0)
        return m_mode == ZKD_MODE_NONE ? ZKD_ERR_NOT_INIT : ZKD_ERR_BAD_ARG;
    if (!InputOpen(input))
        return ZKD_ERR_NOT_INIT;
    Catchup();
    // The size is asked before popping, so that a block too large for the buffer can be refused
    // without being taken from the queue.
    const size_t next = m_poll.NextOscillogramSize();
    if (next == 0)
        return ZKD_OK;
    if (next > size)
        return ZKD_ERR_BUFFER; // kept for a larger buffer
    const std::vector<uint8_t> block = m_poll.PopOscillogram();
    std::memcpy(buffer, block.data(), block.size());
    *count = static_cast<uint32_t>(block.size());
    return ZKD_OK;
}

int32_t CDriver::SetDataEvent(uint32_t input, platform::CEvent* event)
{
    CCallLock lock(*this);
    if (input != 0)
        return ZKD_ERR_BAD_ARG;
    // The pointer is kept in two places, here for SignalData and in the poll transport; both have
    // to change together. A null event detaches.
    m_dataEvent = event;
    m_poll.SetDataEvent(event);
    // Records that wait already are announced at once.
    if (event && m_poll.PendingRecords() > 0)
        event->Set();
    return ZKD_OK;
}

int32_t CDriver::SetRegs(uint32_t input, uint32_t address, const void* descriptor, const void* block,
                         uint32_t length)
{
    CCallLock lock(*this);
    if (descriptor == nullptr || block == nullptr || length < sizeof(DrvModuleCommand))
        return ZKD_ERR_BAD_ARG;
    // Stored ahead of the checks below, so SimGetLastRegs also shows commands that are then
    // refused. Only null pointers or a short block leave the previous one in place. The length
    // covers the block alone: the caller must supply a full DrvRegsDescriptor as well.
    m_lastRegs.have = true;
    m_lastRegs.input = input;
    m_lastRegs.address = address;
    std::memcpy(m_lastRegs.descriptor, descriptor, sizeof m_lastRegs.descriptor);
    std::memcpy(m_lastRegs.block, block, sizeof m_lastRegs.block);
    DrvRegsDescriptor desc;
    std::memcpy(&desc, descriptor, sizeof desc);
    // The descriptor counts the block in 32-bit words, hence the division by 4. The low half of
    // the address must be the fixed register address; the channel is named inside the command, by
    // dwFirst.
    if (desc.dwWords != sizeof(DrvModuleCommand) / 4 || ChannelPart(address) != REGS_ADDRESS_LOW)
        return ZKD_ERR_BAD_ARG;
    CSimDevice* d = nullptr;
    const int32_t r = FindDevice(input, address, d);
    if (r != ZKD_OK)
        return r;
    DrvModuleCommand cmd;
    std::memcpy(&cmd, block, sizeof cmd);
    // Without this the command would be stamped with the time of the engine's last step instead of
    // the present.
    Catchup();
    std::vector<SimOutput> out;
    const uint64_t now = d->DeviceTime(m_engine->NowNs());
    // The device fills the list with its answers, timed by the acknowledge delay; they are
    // scheduled only if it accepts the command.
    const int32_t result = d->Command(cmd, now, m_engine->AckDelayNs(), out);
    if (result != ZKD_OK)
        return result;
    m_engine->Schedule(out);
    // Commands that start something periodic.
    if (cmd.dwFirst != 0) {
        // The lookup may find no channel, hence the test of the pointer below. The calibrator is
        // judged by the channel's state after the command, so StartCalibrator is also called when
        // a different command names a channel whose calibrator is already on.
        CSimChannel* ch = d->Channel(cmd.dwFirst);
        if (cmd.dwCommand == 10)
            m_engine->StartParametric(*d);
        if (ch && ch->calibratorOn)
            m_engine->StartCalibrator(*d, *ch);
    }
    return ZKD_OK;
}

// ---- Enhanced network inputs ----------------------------------------------------------------------

int32_t CDriver::NetInit(uint32_t input, platform::CEvent* event)
{
    CCallLock lock(*this);
    if (input >= ZKD_INPUT_COUNT || event == nullptr)
        return ZKD_ERR_BAD_ARG;
    if (!Enhanced() || !InputOpen(input))
        return ZKD_ERR_NOT_INIT;
    m_net.SetEvent(input, event);
    return ZKD_OK;
}

int32_t CDriver::NetDone(uint32_t input)
{
    CCallLock lock(*this);
    if (input >= ZKD_INPUT_COUNT)
        return ZKD_ERR_BAD_ARG;
    if (!Enhanced() || !InputOpen(input))
        return ZKD_ERR_NOT_INIT;
    m_net.SetEvent(input, nullptr);
    m_net.Clear(input);
    return ZKD_OK;
}

// Returns the payload's size in bytes, 0 when no packet waits and -1 for a refused call or a
// packet larger than the buffer. The output values are written only when a packet is delivered.
int32_t CDriver::NetGetData(uint32_t input, uint32_t* source, uint8_t* kind, uint8_t* second,
                            uint32_t* length, void* buffer, uint32_t size)
{
    CCallLock lock(*this);
    if (source == nullptr || kind == nullptr || second == nullptr || length == nullptr || buffer == nullptr ||
        input >= ZKD_INPUT_COUNT || !Enhanced() || !InputOpen(input))
        return -1;
    Catchup();
    NetPacket p;
    if (!m_net.Pop(input, p)) {
        // SimGetReads reports this count, which lets whoever moves the clock see that the reader
        // found its queue empty.
        ++m_emptyReads[input];
        return 0;
    }
    if (p.payload.size() > size)
        return -1; // the packet does not fit: it is lost, as on a real network
    std::memcpy(buffer, p.payload.data(), p.payload.size());
    *source = p.source;
    *kind = p.kind;
    *second = 0;
    *length = static_cast<uint32_t>(p.payload.size());
    return static_cast<int32_t>(p.payload.size());
}

int32_t CDriver::NetCtrl(uint32_t input, uint32_t code, uint32_t length, const void* block, void* answer)
{
    CCallLock lock(*this);
    // Six bytes are the least a block may have: the operation in bytes 0 and 1, and the four parts
    // of the IP address in bytes 2 to 5. The disconnect needs the same length although it ignores
    // the address.
    if (input >= ZKD_INPUT_COUNT || block == nullptr || length < 6 || code != 8)
        return ZKD_ERR_BAD_ARG;
    if (!Enhanced() || !InputOpen(input))
        return ZKD_ERR_NOT_INIT;
    Catchup();
    const uint8_t* b = static_cast<const uint8_t*>(block);
    // Low byte first: the bytes 10 00 (hex) give operation 16, connect.
    const uint16_t op = static_cast<uint16_t>(b[0] | (b[1] << 8));
    // The replies are scheduled this far ahead rather than pushed at once, so the call returns
    // before its outcome can be read from the queue.
    const uint64_t delay = m_engine->AckDelayNs();
    if (op == 16) {
        char ip[20];
        std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", b[2], b[3], b[4], b[5]);
        std::vector<uint16_t> modules;
        // A device configured without an IP address answers at whichever address is asked for.
        for (auto& d : m_engine->Devices())
            if (d->Input() == input && (d->Config().ip.empty() || d->Config().ip == ip))
                modules.push_back(d->Number());
        if (modules.empty() || m_linkDown[input]) {
            // Nobody answers at that address: the connection is reported lost, listing nothing.
            m_net.connected[input] = false;
            m_engine->SchedulePacket(input, PKT_STATE, 0, CRecordEncoder::NetState(NET_LOST, {}), delay);
            return ZKD_OK;
        }
        // Input 1 with module 3 as its first gives 0x5A010003, written to the answer as 5A 01 00
        // 03. The answer must have room for 4 bytes.
        const uint32_t id = 0x5A000000u | (input << 16) | (modules.empty() ? 0u : modules.front());
        if (answer != nullptr) {
            uint8_t* a = static_cast<uint8_t*>(answer);
            CRecordEncoder::PutBE32(a, id); // handed back high byte first when disconnecting
        }
        // Set now, not when the packet arrives, so that OnLink treats a link break during the
        // delay as the loss of a connection.
        m_net.connected[input] = true;
        // This packet and the names below carry the same delay, so scheduling it first is what
        // sets their order.
        m_engine->SchedulePacket(input, PKT_STATE, 0, CRecordEncoder::NetState(NET_CONNECTED, modules),
                                 delay);
        // Once connected, the network device reports the name of every controller behind it, unasked
        // (the kernel takes the names as the devices' display numbers). They follow the module list.
        for (auto& d : m_engine->Devices()) {
            // A silent device is still in the module list above, but sends no name.
            if (d->Input() != input || d->silent || (!d->Config().ip.empty() && d->Config().ip != ip))
                continue;
            const SimInfo name = d->Info(INFO_CONTROLLER_NAME, 0);
            // The source is a device address with channel part 0: module 3 becomes 0x00030000.
            m_engine->SchedulePacket(input, PKT_INFO, uint32_t(d->Number()) << 16,
                                     CRecordEncoder::NetInfo(INFO_CONTROLLER_NAME,
                                                             static_cast<uint32_t>(name.result), name.value,
                                                             0),
                                     delay);
        }
        return ZKD_OK;
    }
    if (op == 8) {
        // A requested disconnect stops the devices and lists the input's modules in the notice.
        // Unlike a broken link in OnLink, it does not call DropPending.
        m_net.connected[input] = false;
        for (auto& d : m_engine->Devices())
            if (d->Input() == input)
                m_engine->StopAcquisition(*d);
        m_engine->SchedulePacket(input, PKT_STATE, 0, CRecordEncoder::NetState(NET_LOST, InputModules(input)),
                                 delay);
        return ZKD_OK;
    }
    return ZKD_ERR_BAD_ARG;
}

int32_t CDriver::NetCmd(uint32_t input, uint32_t command, uint32_t count, const void* args)
{
    CCallLock lock(*this);
    // A null argument block is accepted when the count is 0.
    if (input >= ZKD_INPUT_COUNT || (count > 0 && args == nullptr) || count > 64)
        return ZKD_ERR_BAD_ARG;
    if (!Enhanced() || !InputOpen(input))
        return ZKD_ERR_NOT_INIT;
    (void)command; // network-level settings of the simulated link: accepted, nothing to change
    return ZKD_OK;
}

// ---- Sink ------------------------------------------------------------------------------------------

void CDriver::OnRecord(uint32_t input, const uint8_t record[DRV_RECORD_SIZE])
{
    // Logged before the transport is chosen, so the log also holds hits of inputs whose records
    // the polling modes discard below. A full log keeps its oldest hits and takes no more.
    if (m_hitLogOn && m_hitLog.size() < ZKD_SIM_HIT_LOG_MAX) {
        uint16_t type = 0;
        std::memcpy(&type, record + offsetof(DrvRecordHead, wType), sizeof type);
        if (type == REC_HIT) {
            ZKD_SIM_HIT h{input, {}};
            std::memcpy(h.record, record, sizeof h.record);
            m_hitLog.push_back(h);
        }
    }
    if (Enhanced()) {
        // A record starts with its source address, which becomes the packet's source.
        uint32_t source = 0;
        std::memcpy(&source, record, sizeof source);
        m_net.Push(input, PKT_RECORD, source, CRecordEncoder::NetRecord(record));
    } else if (input == 0) {
        m_poll.PushRecord(record);
    }
}

// In the polling modes the event is posted without its input, and for inputs other than 0 as well,
// unlike records and oscillograms.
void CDriver::OnEvent(uint32_t input, uint32_t code, uint32_t deviceWord)
{
    if (Enhanced())
        m_net.Push(input, PKT_ERROR, deviceWord, CRecordEncoder::NetError(code));
    else
        m_poll.PostEvent(code, deviceWord);
}

void CDriver::OnOscillogram(uint32_t input, const DrvOscBlockHead& head, const std::vector<int16_t>& samples,
                            uint16_t threshold, uint16_t frameFormat)
{
    if (Enhanced()) {
        // The packet's head names the channel and announces the tail; the tail's frame format word
        // tells the sampling's time quantum.
        DrvOscBlockHead h = head;
        // The flags go into a copy, as the head belongs to the caller. The polling modes pass the
        // head on unchanged, without threshold and frame format.
        h.wFormat = static_cast<uint16_t>(head.wFormat | OSC_FORMAT_NAMES_CHANNEL | OSC_FORMAT_TAIL);
        m_net.Push(input, PKT_OSC, head.dwAddress,
                   CRecordEncoder::NetOscillogram(h, samples.data(), threshold, frameFormat));
    } else if (input == 0) {
        m_poll.PushOscillogram(CRecordEncoder::OscBlock(head, samples.data()));
    }
}

std::vector<uint16_t> CDriver::InputModules(uint32_t input)
{
    std::vector<uint16_t> modules;
    if (m_engine)
        for (auto& d : m_engine->Devices())
            if (d->Input() == input)
                modules.push_back(d->Number());
    return modules;
}

void CDriver::OnLink(uint32_t input, bool up)
{
    if (input >= ZKD_INPUT_COUNT || !Enhanced())
        return;
    // Noted even when nothing is connected, because a later connect in NetCtrl has to fail while
    // the link is down. The link's return restores no connection: the caller must connect again.
    m_linkDown[input] = !up;
    if (up || !m_net.connected[input])
        return;
    // The link breaks: the devices stop, what they had not sent yet is lost, and the input reports
    // the connection lost with its modules (what they sent before stays in the input's queue).
    m_net.connected[input] = false;
    for (auto& d : m_engine->Devices())
        if (d->Input() == input)
            m_engine->StopAcquisition(*d);
    // Stop, drop, then report: the notice is pushed straight into the input's queue after the
    // drop, so it cannot be dropped with the pending outputs and comes behind what had already
    // arrived.
    m_engine->DropPending(input);
    m_net.Push(input, PKT_STATE, 0, CRecordEncoder::NetState(NET_LOST, InputModules(input)));
}

void CDriver::OnPacket(uint32_t input, uint8_t kind, uint32_t source, std::vector<uint8_t>&& payload)
{
    // Packets exist only for enhanced inputs; in the other modes they are discarded.
    if (Enhanced())
        m_net.Push(input, kind, source, std::move(payload));
}

} // namespace zkdrv
