/* A plug-in for the tests, not for users: a parameter that the plug-in does
   not take. It passes stereo audio through; its parameter Level stays at 0.5
   whatever the host sets, and every run tells the host so (a patch:Set on
   its notify port), as a plug-in that holds a setting of its own does. */

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <stdlib.h>
#include <string.h>

/* Each run copies the audio, then writes one event that names the level property and gives its
   fixed value. The ids and the forge are prepared once at instantiation, so a run only writes into
   buffers the host has connected. The control port is stored but never read, which is why the
   host's value has no effect. */
#define FIXTURE_URI "http://molv.audio/test-fixtures/locked-setting"

/* Left and right must stay next to each other, since run adds the channel number to inLeft and
   outLeft. */
enum
{
    controlPort,
    notifyPort,
    inLeft,
    inRight,
    outLeft,
    outRight,
    numPorts
};

static const float lockedLevel = 0.5f;

typedef struct
{
    void* ports[numPorts];
    LV2_Atom_Forge forge;
    LV2_URID level, patchSet, patchProperty, patchValue, atomFloat;
} Fixture;

static LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle,
                               const LV2_Feature* const* features)
{
    (void)descriptor, (void)rate, (void)bundle;
    LV2_URID_Map* map = NULL;

    for (int i = 0; features != NULL && features[i] != NULL; ++i)
        if (strcmp (features[i]->URI, LV2_URID__map) == 0)
            map = (LV2_URID_Map*)features[i]->data;

    /* Without the map there are no ids to write events with, so instantiation fails. */
    if (map == NULL)
        return NULL;

    /* Zeroed memory makes unconnected ports null, which run and tellLevel test for. */
    Fixture* self = (Fixture*)calloc (1, sizeof (Fixture));

    if (self == NULL)
        return NULL;

    lv2_atom_forge_init (&self->forge, map);
    self->level = map->map (map->handle, FIXTURE_URI "#level");
    self->patchSet = map->map (map->handle, LV2_PATCH__Set);
    self->patchProperty = map->map (map->handle, LV2_PATCH__property);
    self->patchValue = map->map (map->handle, LV2_PATCH__value);
    self->atomFloat = map->map (map->handle, LV2_ATOM__Float);
    return self;
}

static void connect (LV2_Handle handle, uint32_t port, void* data)
{
    if (port < numPorts)
        ((Fixture*)handle)->ports[port] = data;
}

/* The value it holds, whatever the host asked for. */
static void tellLevel (Fixture* self)
{
    LV2_Atom_Sequence* notify = (LV2_Atom_Sequence*)self->ports[notifyPort];

    if (notify == NULL)
        return;

    /* On entry the atom's size is the capacity the host offers. It must be read before the
       sequence head overwrites it. */
    lv2_atom_forge_set_buffer (&self->forge, (uint8_t*)notify, notify->atom.size);
    LV2_Atom_Forge_Frame sequence, object;
    lv2_atom_forge_sequence_head (&self->forge, &sequence, 0);
    lv2_atom_forge_frame_time (&self->forge, 0);
    lv2_atom_forge_object (&self->forge, &object, 0, self->patchSet);
    lv2_atom_forge_key (&self->forge, self->patchProperty);
    lv2_atom_forge_urid (&self->forge, self->level);
    lv2_atom_forge_key (&self->forge, self->patchValue);
    lv2_atom_forge_float (&self->forge, lockedLevel);
    /* The forge keeps open frames as a stack, so the object closes before the sequence around it. */
    lv2_atom_forge_pop (&self->forge, &object);
    lv2_atom_forge_pop (&self->forge, &sequence);
}

static void run (LV2_Handle handle, uint32_t frames)
{
    Fixture* self = (Fixture*)handle;

    for (int c = 0; c < 2; ++c)
    {
        const float* in = (const float*)self->ports[inLeft + c];
        float* out = (float*)self->ports[outLeft + c];

        if (out != NULL)
        {
            /* A host may connect one buffer as both input and output, hence memmove. An
               unconnected input gives silence. */
            if (in != NULL)
                memmove (out, in, frames * sizeof (float));
            else
                memset (out, 0, frames * sizeof (float));
        }
    }

    tellLevel (self);
}

static void cleanup (LV2_Handle handle)
{
    free (handle);
}

static const LV2_Descriptor descriptor = {
    FIXTURE_URI, instantiate, connect, NULL, run, NULL, cleanup, NULL
};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    /* Null for index 1 tells the host that there are no more plug-ins. */
    return index == 0 ? &descriptor : NULL;
}
