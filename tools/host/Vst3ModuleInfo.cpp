/*
 * Opens a VST3 module through its exported C functions and copies what its factory reports into
 * plain values that stay valid after the module is unloaded. Reading starts by locating the binary
 * for this platform and opening it. A session object then makes the entry call, and the factory is
 * asked for its own facts and for each class in turn. The order matters: the factory must be
 * released before the session makes the exit call, and the library may be closed only after that.
 */
#include "Vst3ModuleInfo.h"

#include "HostError.h"

#include <pluginterfaces/base/ipluginbase.h>

namespace
{
using namespace Steinberg;

#if JUCE_LINUX || JUCE_BSD
/** The name of this processor's folder in a bundle on Linux. JUCE defines
    only one of JUCE_INTEL and JUCE_ARM (and of JUCE_64BIT and JUCE_32BIT),
    so they are tested with the preprocessor alone. */
#if JUCE_INTEL && JUCE_64BIT
constexpr const char* linuxArchitecture = "x86_64";
#elif JUCE_INTEL
constexpr const char* linuxArchitecture = "i386";
#elif JUCE_ARM && JUCE_64BIT
constexpr const char* linuxArchitecture = "aarch64";
#elif JUCE_ARM
constexpr const char* linuxArchitecture = "armv7l";
#else
#error "no VST3 bundle folder is known for this processor"
#endif
#endif

// The factory's text fields are fixed-size arrays, so the length is searched for only within
// `size` bytes. A field filled to its last byte without a terminator is therefore not read past
// its end.
juce::String fromFixed (const char8* text, size_t size)
{
    return juce::String::fromUTF8 (text, (int)strnlen (text, size));
}

// `size` counts 16-bit units, not bytes, which is why callers pass the SDK's size constants here
// instead of sizeof.
juce::String fromFixed16 (const char16* text, size_t size)
{
    size_t length = 0;

    while (length < size && text[length] != 0)
        ++length;

    juce::String result;

    for (size_t i = 0; i < length; ++i)
        result += juce::String::charToString ((juce::juce_wchar)text[i]);

    return result;
}

// The class ID, cardinality and category come from the basic record, which every factory offers.
// The rest comes from the newest interface that answers; if neither does, those fields keep their
// empty or zero defaults. Either factory pointer may be null.
Vst3ModuleInfo::ClassInfo readClass (IPluginFactory& factory, IPluginFactory2* factory2,
                                     IPluginFactory3* factory3, int32 index)
{
    Vst3ModuleInfo::ClassInfo info;
    PClassInfo basic {};
    factory.getClassInfo (index, &basic);
    std::copy (std::begin (basic.cid), std::end (basic.cid), info.classId.begin());
    info.cardinality = basic.cardinality;
    info.category = fromFixed (basic.category, sizeof (basic.category));
    info.name = fromFixed (basic.name, sizeof (basic.name));

    // The Unicode record is preferred and replaces the basic name. A null `factory3` or a failed
    // call falls through to the version 2 record, which leaves the basic name in place.
    if (PClassInfoW wide {}; factory3 != nullptr && factory3->getClassInfoUnicode (index, &wide) == kResultOk)
    {
        info.name = fromFixed16 (wide.name, PClassInfo::kNameSize);
        info.subCategories = fromFixed (wide.subCategories, sizeof (wide.subCategories));
        info.vendor = fromFixed16 (wide.vendor, PClassInfo2::kVendorSize);
        info.version = fromFixed16 (wide.version, PClassInfo2::kVersionSize);
        info.sdkVersion = fromFixed16 (wide.sdkVersion, PClassInfo2::kVersionSize);
        info.classFlags = wide.classFlags;
    }
    else if (PClassInfo2 extended {};
             factory2 != nullptr && factory2->getClassInfo2 (index, &extended) == kResultOk)
    {
        info.subCategories = fromFixed (extended.subCategories, sizeof (extended.subCategories));
        info.vendor = fromFixed (extended.vendor, sizeof (extended.vendor));
        info.version = fromFixed (extended.version, sizeof (extended.version));
        info.sdkVersion = fromFixed (extended.sdkVersion, sizeof (extended.sdkVersion));
        info.classFlags = extended.classFlags;
    }

    return info;
}

// Returns null when the factory lacks the interface. A successful queryInterface adds a reference,
// so the caller must release a non-null result.
template <typename Interface>
Interface* queryFactory (IPluginFactory& factory, const TUID iid)
{
    void* result = nullptr;
    return factory.queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
}

void readFactory (IPluginFactory& factory, Vst3ModuleInfo& info)
{
    PFactoryInfo factoryInfo {};
    factory.getFactoryInfo (&factoryInfo);
    info.vendor = fromFixed (factoryInfo.vendor, sizeof (factoryInfo.vendor));
    info.url = fromFixed (factoryInfo.url, sizeof (factoryInfo.url));
    info.email = fromFixed (factoryInfo.email, sizeof (factoryInfo.email));
    info.factoryFlags = factoryInfo.flags;

    auto* factory2 = queryFactory<IPluginFactory2> (factory, IPluginFactory2_iid);
    auto* factory3 = queryFactory<IPluginFactory3> (factory, IPluginFactory3_iid);

    for (int32 i = 0; i < factory.countClasses(); ++i)
        info.classes.push_back (readClass (factory, factory2, factory3, i));

    // These balance the references taken by queryFactory. The basic factory's own reference
    // belongs to the caller and is released there.
    if (factory3 != nullptr)
        factory3->release();

    if (factory2 != nullptr)
        factory2->release();
}
} // namespace

// For a folder Foo.vst3 this gives Contents/x86_64-linux/Foo.so on 64-bit Intel Linux,
// Contents/MacOS/Foo on macOS and Contents/x86_64-win/Foo.vst3 on Windows. Nothing checks that the
// result exists; a path that is no folder comes back unchanged.
juce::File vst3ModuleBinary (const juce::File& bundle)
{
    if (!bundle.isDirectory())
        return bundle; // a single-file module

#if JUCE_WINDOWS
    return bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
#elif JUCE_MAC
    return bundle.getChildFile ("Contents/MacOS").getChildFile (bundle.getFileNameWithoutExtension());
#else
    return bundle.getChildFile ("Contents")
        .getChildFile (juce::String (linuxArchitecture) + "-linux")
        .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
#endif
}

// Keeps a reference to the library, which must stay open for the session's whole life. A module
// without an entry function is accepted: `entered` then stays false and no exit call follows.
Vst3ModuleSession::Vst3ModuleSession (juce::DynamicLibrary& libraryToUse, juce::StringArray& exported)
    : library (libraryToUse)
{
#if JUCE_WINDOWS
    const char* entryName = "InitDll";
    exitName = "ExitDll";
#elif JUCE_MAC
    const char* entryName = "bundleEntry";
    exitName = "bundleExit";
#else
    const char* entryName = "ModuleEntry";
    exitName = "ModuleExit";
#endif

    for (const auto* name : { "GetPluginFactory", entryName, exitName })
        if (library.getFunction (name) != nullptr)
            exported.add (name);

    if (auto* entry = library.getFunction (entryName))
    {
#if JUCE_WINDOWS
        entered = reinterpret_cast<bool (*)()> (entry)();
#else
        entered = reinterpret_cast<bool (*) (void*)> (entry) (library.getNativeHandle());
#endif

        // Throwing from a constructor means the destructor does not run, so a failed entry call is
        // not followed by an exit call.
        if (!entered)
            throw HostError (juce::String ("the module's ") + entryName + " failed");
    }
}

Vst3ModuleSession::~Vst3ModuleSession()
{
    if (entered)
        if (auto* exit = library.getFunction (exitName))
            reinterpret_cast<bool (*)()> (exit)();
}

Vst3ModuleInfo readVst3ModuleInfo (const juce::File& bundle)
{
    Vst3ModuleInfo info;
    info.binary = vst3ModuleBinary (bundle);

    juce::DynamicLibrary library;

    if (!info.binary.existsAsFile() || !library.open (info.binary.getFullPathName()))
        throw HostError ("cannot load the VST3 module '" + info.binary.getFullPathName() + "'");

    {
        // The inner scope ends the session, and with it makes the exit call, before
        // library.close(). If something throws, unwinding keeps the same order because `library`
        // was declared first.
        const Vst3ModuleSession session (library, info.exportedEntryPoints);
        auto* getFactory = reinterpret_cast<IPluginFactory* (*)()> (library.getFunction ("GetPluginFactory"));

        if (getFactory == nullptr)
            throw HostError ("'" + info.binary.getFullPathName() + "' exports no GetPluginFactory");

        // A null factory is no error here: the result then holds just the binary and its entry
        // points, with no classes.
        if (auto* factory = getFactory())
        {
            readFactory (*factory, info);
            factory->release();
        }
    }

    library.close();
    return info;
}

// A group size of 0 leaves out the spaces between bytes, so the bytes 0a ff become "0AFF".
juce::String classIdToString (const std::array<uint8_t, 16>& classId)
{
    return juce::String::toHexString (classId.data(), (int)classId.size(), 0).toUpperCase();
}
