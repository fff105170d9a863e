"""Amount: the blend of the delayed dry signal and the processed bands, on
the mid band's curve in the default character."""

import static_curves
from tables import Table

AMOUNTS = (0, 35, 70, 100)
BAND, FREQUENCY = static_curves.BANDS[1]
NAME = "amount"

TOLERANCE = static_curves.TOLERANCE
DECIMALS = static_curves.DECIMALS


def measure(context):
    curves = [static_curves.steady_output(context.plugin, [FREQUENCY], {"mode": "PUNCH", "amount": a})[0]
              for a in AMOUNTS]
    rows = [[level] + [curve[k] for curve in curves] for k, level in enumerate(static_curves.LEVELS)]
    columns = ["input_dBFS"] + [f"amount_{a}" for a in AMOUNTS]
    return {NAME: Table(columns, rows, {c: DECIMALS for c in columns})}


def draw(tables, folder, context=None):
    import plotting
    table = tables[NAME]
    x = table.column("input_dBFS")
    figure, axes = plotting.panels(1, 1, width=5.6, height=4.2)
    ax = axes[0]
    ax.plot(x, x, color=plotting.GRID, linewidth=1.0, linestyle=(0, (1, 2)))
    shades = ("#9aa58a", "#6f8a5c", "#4c7a3a", "#10150d")
    for amount, shade in zip(AMOUNTS, shades):
        label = f"amount {amount} %" + (" (default)" if amount == 70 else "")
        ax.plot(x, table.column(f"amount_{amount}"), color=shade, label=label,
                linewidth=2.0 if amount == 70 else 1.4)
    ax.set_xlim(-80, 0)
    ax.set_ylim(-80, 6)
    ax.set_xticks(range(-80, 1, 20))
    ax.set_xlabel("input level, dBFS")
    ax.set_ylabel("output level, dBFS")
    ax.set_title(f"PUNCH, {BAND} band, {plotting.hertz(FREQUENCY)}, up and down 100 %")
    ax.legend(loc="upper left")
    plotting.save(figure, folder, NAME)
