/*
 * Loads a VST3 module and drives one plug-in instance through its interfaces. `Vst3ModuleLoad`
 * opens the library, starts the session and fetches the factory; `DirectVst3Plugin` creates its
 * component and controller from that factory, so it must be destroyed before the module is
 * unloaded. State calls wrap the caller's bytes in a `BytesStream` on the stack, which lasts only
 * as long as the call. Parameter values are read and set through the controller, by position in
 * its list.
 */
#include "DirectVst3Host.h"

#include "Vst3ModuleInfo.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <public.sdk/source/vst/vstpresetfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace Steinberg;

namespace
{
/** A stream over bytes of the caller's: read from, or written into. It lives
    on the caller's stack; the plug-in's references to it count but never
    end it. */
class BytesStream final : public IBStream, public ISizeableStream
{
public:
    BytesStream (Bytes initial, StreamShape streamShape)
        : bytes (std::move (initial))
        , shape (streamShape)
    {
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        // The class has two interface bases, so a request for `FUnknown` is answered with the
        // `IBStream` one to give the same pointer each time. With `tellsItsSize` off,
        // `ISizeableStream` is refused and the plug-in has to find the end by reading.
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IBStream::iid))
            *object = static_cast<IBStream*> (this);
        else if (shape.tellsItsSize && FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
            *object = static_cast<ISizeableStream*> (this);
        else
            return *object = nullptr, kNoInterface;

        addRef();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // The position may lie past the end after a seek or a shrink; taking the smaller value
        // keeps the unsigned subtraction from wrapping round.
        const auto available = bytes.size() - std::min (position, bytes.size());
        // The smallest of the three limits wins, and a negative request counts as zero. With 10
        // bytes, position 6 and `largestRead` 3, a request for 8 gets 3 bytes, the next one gets
        // 1, and the one after gets none.
        const auto count = std::min ({ (size_t)std::max (numBytes, 0), available, shape.largestRead });
        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, count);

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = (int32)count;

        // A short read and the end of the stream are successes too; only the count tells the
        // reader about them.
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;

        const auto* from = static_cast<const uint8_t*> (buffer);
        // Writing replaces bytes in place and grows the vector only where it runs past the end: 4
        // bytes at position 8 of 10 make it 12. A gap left by seeking past the end is filled with
        // zeros. `largestRead` does not apply to writes.
        bytes.resize (std::max (bytes.size(), position + (size_t)numBytes));

        if (numBytes > 0)
            std::copy (from, from + numBytes, bytes.begin() + (long)position);

        position += (size_t)numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // A mode other than current or end counts from the start. Seeking by -4 from the end of 10
        // bytes lands on 6.
        const auto base = mode == kIBSeekCur ? (int64)position : mode == kIBSeekEnd ? (int64)bytes.size() : 0;

        // A target before the start is refused and the position stays put. One past the end is
        // accepted, since `read` and `write` both handle it.
        if (base + pos < 0)
            return kResultFalse;

        position = (size_t)(base + pos);

        if (result != nullptr)
            *result = (int64)position;

        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos != nullptr)
            *pos = (int64)position;

        return kResultOk;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64)bytes.size();
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64 size) override
    {
        // The position is not moved, so after shrinking it can lie past the end.
        bytes.resize ((size_t)std::max<int64> (size, 0));
        return kResultOk;
    }

    const Bytes& getBytes() const noexcept { return bytes; }

private:
    Bytes bytes;
    StreamShape shape;
    size_t position = 0;
    uint32 references = 1;
};

// `Interface` must be the type that `iid` names, because the result comes back as an untyped
// pointer. A pointer that is not null carries a reference the caller has to release.
template <typename Interface>
Interface* queried (FUnknown* object, const TUID iid)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface (iid, &result) == kResultOk
               ? static_cast<Interface*> (result)
               : nullptr;
}

void releaseIfAny (FUnknown* object)
{
    if (object != nullptr)
        object->release();
}
} // namespace

struct Vst3ModuleLoad::Session
{
    // Declared before `session` because members are constructed in this order and the session's
    // constructor is handed this array.
    juce::StringArray exported;
    Vst3ModuleSession session;

    explicit Session (juce::DynamicLibrary& library)
        : session (library, exported)
    {
    }
};

Vst3ModuleLoad::Vst3ModuleLoad (const juce::File& bundle)
{
    const auto binary = vst3ModuleBinary (bundle);

    if (!library.open (binary.getFullPathName()))
        throw std::runtime_error ("cannot load " + binary.getFullPathName().toStdString());

    // The session starts before the factory is asked for, and ends after the factory is released.
    session = std::make_unique<Session> (library);
    // A library without this entry point gives a null pointer here, which ends in the same
    // exception as a factory that is null.
    auto* getFactory = reinterpret_cast<IPluginFactory* (*)()> (library.getFunction ("GetPluginFactory"));
    factory = getFactory != nullptr ? getFactory() : nullptr;

    if (factory == nullptr)
        throw std::runtime_error ("no plug-in factory in " + binary.getFullPathName().toStdString());
}

Vst3ModuleLoad::~Vst3ModuleLoad()
{
    // The order matters: the factory's code lies in the library, so it is released while the
    // session still runs, and the library is closed last.
    factory->release();
    session.reset();
    library.close();
}

DirectVst3Plugin::DirectVst3Plugin (const Vst3ModuleLoad& module)
{
    auto& factory = module.getFactory();

    // The search stops as soon as a component exists, so classes of other categories, such as the
    // controller's, are passed over.
    for (int32 i = 0; i < factory.countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};

        if (factory.getClassInfo (i, &info) == kResultOk &&
            std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
    }

    TUID controllerClass {};

    // Evaluation stops at the first failure, so no later call is made on a missing component or
    // controller. The component is initialised before it is asked which controller class belongs
    // to it.
    if (component == nullptr || component->initialize (nullptr) != kResultOk ||
        component->getControllerClassId (controllerClass) != kResultOk ||
        factory.createInstance (controllerClass, Vst::IEditController::iid,
                                reinterpret_cast<void**> (&controller)) != kResultOk ||
        controller->initialize (nullptr) != kResultOk)
        throw std::runtime_error ("the module's component or controller cannot be created");

    componentPoint = queried<Vst::IConnectionPoint> (component, Vst::IConnectionPoint::iid);
    controllerPoint = queried<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint::iid);

    if (componentPoint == nullptr || controllerPoint == nullptr)
        throw std::runtime_error ("the component and the controller cannot be connected");

    // Each call tells one side about the other, so both are needed for messages to pass in both
    // directions.
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);
}

DirectVst3Plugin::~DirectVst3Plugin()
{
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        // The constructor's steps are undone in reverse: the two sides are parted first, then
        // their connection points released, and only then are the controller and the component
        // terminated and released.
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    releaseIfAny (componentPoint);
    releaseIfAny (controllerPoint);

    if (controller != nullptr)
        controller->terminate(), controller->release();

    if (component != nullptr)
        component->terminate(), component->release();
}

tresult DirectVst3Plugin::setComponentState (const Bytes& bytes, StreamShape shape)
{
    // The stream holds its own copy, so the caller's bytes stay unchanged whatever the plug-in
    // does with it.
    BytesStream stream (bytes, shape);
    return component->setState (&stream);
}

tresult DirectVst3Plugin::setControllerComponentState (const Bytes& bytes, StreamShape shape)
{
    BytesStream stream (bytes, shape);
    return controller->setComponentState (&stream);
}

// Hands over the controller's own state, whereas `setControllerComponentState` shows the
// controller the component's.
tresult DirectVst3Plugin::setControllerState (const Bytes& bytes, StreamShape shape)
{
    BytesStream stream (bytes, shape);
    return controller->setState (&stream);
}

void DirectVst3Plugin::loadComponentState (const Bytes& bytes, StreamShape shape)
{
    // Both results are dropped, and the controller gets the bytes even if the component refused
    // them. A test that needs the results has to make the two calls itself.
    setComponentState (bytes, shape);
    setControllerComponentState (bytes, shape);
}

bool DirectVst3Plugin::loadPresetFile (const Bytes& file)
{
    BytesStream stream (file, {});
    return Vst::PresetFile::loadPreset (&stream, FUID::fromTUID (componentClass), component, controller);
}

std::optional<Bytes> DirectVst3Plugin::componentState()
{
    BytesStream stream ({}, {});

    // A refusal gives no value, which keeps it apart from a component that succeeds but writes
    // nothing.
    if (component->getState (&stream) != kResultOk)
        return std::nullopt;

    return stream.getBytes();
}

std::vector<double> DirectVst3Plugin::values()
{
    std::vector<double> result;

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller->getParameterInfo (i, info);
        // Values are asked for by parameter ID, which need not equal the position, so each
        // position is first turned into its ID.
        result.push_back (controller->getParamNormalized (info.id));
    }

    return result;
}

// Only the controller is told. `index` is a position in the list `values` returns and is not
// checked against its length.
void DirectVst3Plugin::setValue (size_t index, double normalised)
{
    Vst::ParameterInfo info {};
    controller->getParameterInfo ((int32)index, info);
    controller->setParamNormalized (info.id, normalised);
}

void DirectVst3Plugin::setDistinctValues()
{
    const auto count = values().size();

    // Steps of 7 modulo 10 give ten different values before the pattern repeats: 0.3, 0.0, 0.7,
    // 0.4, 0.1 and so on.
    for (size_t i = 0; i < count; ++i)
        setValue (i, (double)((i * 7 + 3) % 10) / 10.0);

    // The empty state brings no values of its own, so this must come after the loop to refresh
    // what the controller shows.
    setControllerComponentState ({});
}

std::optional<size_t> DirectVst3Plugin::bypassIndex()
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        // The flags are a bit mask and a bypass may carry others as well, so one bit is tested
        // rather than the whole value.
        if (controller->getParameterInfo (i, info) == kResultOk &&
            (info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            return (size_t)i;
    }

    return std::nullopt;
}
