// The recording display object: a log of primitives, names and service changes.
#include "KGL_Lorix/kglRecordingLorix.h"

int kglRecordingLorix::Add(kglLX_RecordOp op, const kglVector4& value)
{
    kglLX_Record record{op};
    record.value = value;
    records.push_back(record);
    return 1;
}

// Answers 0 whatever happens, as the display object does.
int kglRecordingLorix::BeginPrimitive(kglLX_Primitives kind, unsigned countHint)
{
    if (kind > kglLX_BorderPoints) {
        Error(kglLX_BadEnum);
        return 0;
    }
    kglLX_Record record{kglLX_RecordOp::Begin};
    record.code = kind;
    records.push_back(record);
    Error(kglLX_OK);
    return 0;
}

int kglRecordingLorix::Color(const kglVector4& c)
{
    colour = c;
    return Add(kglLX_RecordOp::Color, c);
}

int kglRecordingLorix::Name(kglLX_RecordOp op, uintptr_t name)
{
    kglLX_Record record{op};
    record.name = name;
    records.push_back(record);
    return 1;
}

int kglRecordingLorix::InitNames()
{
    return Name(kglLX_RecordOp::InitNames, 0);
}

int kglRecordingLorix::LoadName(unsigned name)
{
    return Name(kglLX_RecordOp::LoadName, name);
}

int kglRecordingLorix::PushNamePtr(const void* object)
{
    return Name(kglLX_RecordOp::PushName, reinterpret_cast<uintptr_t>(object));
}

int kglRecordingLorix::PopName()
{
    return Name(kglLX_RecordOp::PopName, 0);
}

void kglRecordingLorix::ApplyService(unsigned service, uint32_t on)
{
    kglLX_Record record{kglLX_RecordOp::Service};
    record.code = 1u << service;
    record.on = int(on);
    records.push_back(record);
}

int kglRecordingLorix::IsServiceEnabled(uint32_t service)
{
    int bit = kglLX_LowestService(service);
    return bit < 0 ? 0 : int(services.State(unsigned(bit)));
}

std::vector<kglRecordingLorix::Primitive> kglRecordingLorix::Primitives() const
{
    std::vector<Primitive> primitives;
    std::vector<uintptr_t> names;
    kglVector4 current{1, 1, 1, 1};
    bool open = false;
    for (const kglLX_Record& r : records) {
        switch (r.op) {
        case kglLX_RecordOp::Begin:
            primitives.push_back({kglLX_Primitives(r.code), names, {}, {}});
            open = true;
            break;
        case kglLX_RecordOp::Vertex:
            if (open) {
                primitives.back().vertices.push_back(r.value);
                primitives.back().colours.push_back(current);
            }
            break;
        case kglLX_RecordOp::Color: current = r.value; break;
        case kglLX_RecordOp::End: open = false; break;
        case kglLX_RecordOp::InitNames: names.clear(); break;
        case kglLX_RecordOp::LoadName:
            if (!names.empty())
                names.back() = r.name;
            break;
        case kglLX_RecordOp::PushName: names.push_back(r.name); break;
        case kglLX_RecordOp::PopName:
            if (!names.empty())
                names.pop_back();
            break;
        default: break;
        }
    }
    return primitives;
}

int kglRecordingLorix::State(kglLX_RecordState state, double value)
{
    kglLX_Record record{kglLX_RecordOp::State};
    record.code = state;
    record.value = {value, 0, 0, 0};
    records.push_back(record);
    return 1;
}

int kglRecordingLorix::GetViewXform(kglLX_ViewXform& xform)
{
    xform = viewXform;
    return 1;
}

int kglRecordingLorix::SetViewXform(const kglLX_ViewXform& xform)
{
    viewXform = xform;
    return 1;
}
