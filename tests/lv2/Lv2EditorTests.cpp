// The LV2 editor as a host runs it: loaded from the bundle through lilv,
// embedded in a real X window of the host's, driven by real mouse input
// (XTEST) and by the host's idle calls, talking to the plug-in through the
// port protocol only.

#include "Lv2TestHost.h"

#include <dlfcn.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>

#include <GruxIdentity.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

// Last: Xlib's macros (None, Bool, Status...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
const std::string stereoUri = GRUX_LV2_URI;

int carryOnAfterXError (Display*, XErrorEvent*)
{
    return 0;
}

/** The display, or nullptr when there is none. A virtual display resets when
    its last client leaves (as the test before may just have done) and takes
    connections again a moment later. */
Display* openDisplay()
{
    for (int tries = 0; tries < 100; ++tries)
    {
        if (auto* display = XOpenDisplay (nullptr))
            return display;

        if (std::getenv ("DISPLAY") == nullptr)
            break;

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    return nullptr;
}

/** What the editor told the host, in order. */
struct HostRecord
{
    struct Write
    {
        uint32_t port;
        float value;
    };

    std::vector<std::string> events; // "touch 0 on", "write 0", "touch 0 off"
    std::vector<Write> writes;
    std::vector<std::pair<int, int>> resizeRequests;
};

/** A host window with the plug-in's editor in it. */
class EditorInHostWindow
{
public:
    /** `options` are the host's options feature (by default a sample rate, as
        a float). */
    explicit EditorInHostWindow (Lv2TestHost& host,
                                 const std::vector<HostOption>& hostOptions = { HostOption::float32 (
                                     LV2_PARAMETERS__sampleRate, 96000.0f) })
        : options (host.getUrids(), hostOptions)
    {
        XInitThreads();
        XSetErrorHandler (carryOnAfterXError);
        display = openDisplay();

        if (display == nullptr)
            throw std::runtime_error ("no X display (run the tests under xvfb-run)");

        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 1600, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        const auto* plugin = host.plugin (stereoUri);
        auto* uis = lilv_plugin_get_uis (plugin);
        const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
        const std::string binary =
            lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        const std::string uiUri = lilv_node_as_uri (lilv_ui_get_uri (ui));
        lilv_uis_free (uis);

        library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
            throw std::runtime_error (dlerror());

        const auto getDescriptor = (LV2UI_DescriptorFunction)dlsym (library, "lv2ui_descriptor");
        descriptor = getDescriptor != nullptr ? getDescriptor (0) : nullptr;

        if (descriptor == nullptr || uiUri != descriptor->URI)
            throw std::runtime_error ("the bundle's binary has no editor " + uiUri);

        auto& urids = host.getUrids();

        touch.handle = &record;
        touch.touch = [] (LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
        {
            static_cast<HostRecord*> (handle)->events.push_back ("touch " + std::to_string (port) +
                                                                 (grabbed ? " on" : " off"));
        };
        resize.handle = &record;
        resize.ui_resize = [] (LV2UI_Feature_Handle handle, int width, int height)
        {
            static_cast<HostRecord*> (handle)->resizeRequests.emplace_back (width, height);
            return 0;
        };

        const LV2_Feature parentFeature { LV2_UI__parent, (void*)parent };
        const LV2_Feature map { LV2_URID__map, const_cast<LV2_URID_Map*> (urids.mapFeatureData()) };
        const LV2_Feature touchFeature { LV2_UI__touch, &touch };
        const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
        const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options,
                                           const_cast<LV2_Options_Option*> (options.data()) };
        const LV2_Feature* features[] = { &parentFeature, &map,         &touchFeature,
                                          &resizeFeature, &idleFeature, &optionsFeature,
                                          nullptr };

        handle = descriptor->instantiate (
            descriptor, stereoUri.c_str(), nullptr,
            [] (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                const void* buffer)
            {
                auto& self = *static_cast<HostRecord*> (controller);

                if (format == 0 && size == sizeof (float))
                {
                    self.writes.push_back ({ port, *static_cast<const float*> (buffer) });
                    self.events.push_back ("write " + std::to_string (port));
                }
            },
            &record, &widget, features);

        if (handle == nullptr)
            throw std::runtime_error ("the editor refused to open");

        idleInterface =
            static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        runIdle (300);
    }

    ~EditorInHostWindow()
    {
        if (handle != nullptr)
            descriptor->cleanup (handle);

        XDestroyWindow (display, parent);
        XCloseDisplay (display);
    }

    /** The host's idle calls, as a host makes them, for a while. */
    void runIdle (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

        while (std::chrono::steady_clock::now() < end)
        {
            idleInterface->idle (handle);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    void portEvent (uint32_t port, float value)
    {
        descriptor->port_event (handle, port, sizeof (float), 0, &value);
    }

    /** A press at a point of the editor window, a move up by `pixels`, a release. */
    void dragUp (int x, int y, int pixels)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XFlush (display);
        runIdle (100);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XFlush (display);
        runIdle (100);

        for (int moved = 5; moved <= pixels; moved += 5)
        {
            XTestFakeMotionEvent (display, -1, x, y - moved, CurrentTime);
            XFlush (display);
            runIdle (30);
        }

        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
        runIdle (200);
    }

    std::pair<int, int> windowSize()
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, (Window)widget, &attributes);
        return { attributes.width, attributes.height };
    }

    int hostResizes (int width, int height)
    {
        const auto* fromEditor =
            static_cast<const LV2UI_Resize*> (descriptor->extension_data (LV2_UI__resize));
        const auto result = fromEditor->ui_resize (handle, width, height);
        runIdle (200);
        return result;
    }

    /** The host resizes the editor's X window itself, as Ardour's does. */
    void hostResizesTheWindow (int width, int height)
    {
        XResizeWindow (display, (Window)widget, (unsigned)width, (unsigned)height);
        XFlush (display);
        runIdle (300);
    }

    /** The window's pixels as the screen shows them. */
    std::vector<unsigned long> pixels()
    {
        const auto [width, height] = windowSize();
        auto* image =
            XGetImage (display, (Window)widget, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
        std::vector<unsigned long> result;

        for (int y = 0; image != nullptr && y < height; ++y)
            for (int x = 0; x < width; ++x)
                result.push_back (XGetPixel (image, x, y));

        if (image != nullptr)
            XDestroyImage (image);

        return result;
    }

    /** The pixels once painting has finished: the same twice in a row. */
    std::vector<unsigned long> settledPixels()
    {
        auto last = pixels();

        for (int tries = 0; tries < 50; ++tries)
        {
            runIdle (100);
            auto now = pixels();

            if (now == last && !now.empty())
                return now;

            last = std::move (now);
        }

        throw std::runtime_error ("the editor kept painting");
    }

    HostRecord record;

private:
    Display* display = nullptr;
    Window parent = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Touch touch {};
    LV2UI_Resize resize {};
    HostOptionList options;
};

// The AMOUNT knob's centre in the editor at its default size (405 × 630,
// 0.45 of the 900 × 1400 panel): design (175, 623).
constexpr int amountKnobX = 79, amountKnobY = 280;
constexpr uint32_t amountPort = 0;
} // namespace

TEST (Lv2Editor, ShowsTheHostsValuesAndSendsDragsAsTouchedWrites)
{
    Lv2TestHost host (GRUX_TEST_LV2);

    // What a host does after restoring a saved state into the plug-in: it
    // tells the open editor every control port's value.
    auto plugin = Lv2TestInstance::create (host, stereoUri, 48000.0, {});
    ASSERT_NE (plugin, nullptr);
    plugin->set ("amount", 10.0f);
    const auto folder = std::filesystem::temp_directory_path() / "grux-lv2-editor-test";
    auto* saved = plugin->saveState (folder.string());
    auto restored = Lv2TestInstance::create (host, stereoUri, 48000.0, {});
    restored->restoreState (saved);
    lilv_state_free (saved);
    std::filesystem::remove_all (folder);

    EditorInHostWindow window (host);
    window.portEvent (amountPort, restored->get ("amount"));
    window.runIdle (200);

    // 25 pixels up at the window's scale of 0.45 are 55.6 units of the
    // panel, 0.222 of the knob's travel: 22.2 % up from where the host's
    // value put it.
    window.dragUp (amountKnobX, amountKnobY, 25);
    const auto& record = window.record;
    ASSERT_FALSE (record.writes.empty());
    EXPECT_EQ (record.events.front(), "touch 0 on");
    EXPECT_EQ (record.events.back(), "touch 0 off");

    for (size_t i = 1; i + 1 < record.events.size(); ++i)
        EXPECT_EQ (record.events[i], "write 0");

    EXPECT_NEAR (record.writes.back().value, 32.2f, 1.0f);
}

TEST (Lv2Editor, AsksForItsSizeAndFollowsTheSizeTheHostGives)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    EditorInHostWindow window (host);
    ASSERT_FALSE (window.record.resizeRequests.empty());
    EXPECT_EQ (window.record.resizeRequests.front(), std::make_pair (405, 630));
    EXPECT_EQ (window.windowSize(), std::make_pair (405, 630));

    // Through LV2's resize interface, and by resizing the X window itself as
    // Ardour does: the editor fills the window alike.
    for (const auto& size :
         { std::make_pair (810, 1260), std::make_pair (900, 700), std::make_pair (454, 630) })
    {
        EXPECT_EQ (window.hostResizes (size.first, size.second), 0);
        EXPECT_EQ (window.windowSize(), size);
        const auto throughTheInterface = window.pixels();

        window.hostResizes (405, 630);
        window.hostResizesTheWindow (size.first, size.second);
        EXPECT_EQ (window.windowSize(), size);
        EXPECT_TRUE (window.pixels() == throughTheInterface) << size.first << " x " << size.second;
    }
}

TEST (Lv2Editor, DrawsTheFiltersForTheSampleRateTheHostGives)
{
    // The crossover display draws the filters as the plug-in makes them for
    // its rate: a rate given as a float is honoured like one given as a
    // whole number.
    Lv2TestHost host (GRUX_TEST_LV2);

    const auto drawnWith = [&host] (const std::vector<HostOption>& options)
    {
        // Painted whole once more: a first paint that the display's own
        // repaint overtook can differ from a whole one in a few pixels of
        // the display's edges.
        EditorInHostWindow window (host, options);
        window.hostResizes (810, 1260);
        window.hostResizes (405, 630);
        return window.settledPixels();
    };

    const auto asFloat = drawnWith ({ HostOption::float32 (LV2_PARAMETERS__sampleRate, 96000.0f) });
    EXPECT_TRUE (asFloat == drawnWith ({ HostOption::int32 (LV2_PARAMETERS__sampleRate, 96000) }));
    EXPECT_FALSE (asFloat == drawnWith ({}));
}
