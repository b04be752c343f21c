/*
 * Loads the one or two label stacks of a cut view, checks the grids, and joins the solid voxels of
 * both stacks into one box. load_twin_stacks picks a loader according to which stack is missing.
 * Each loader reads slice lists through read_checked_list and wraps each store with share so that
 * both sides can hold it. It also passes each stack's present labels, together with that stack's
 * colour table, to scan_grey_labels, which may clear grey_mode. Memory failures, grid mismatches
 * and an empty box end the run through fatal.
 */
#include "surface/twin_stacks.h"

#include "base/diagnostics.h"
#include "outline/outline.h"
#include "slicein/slice_list.h"

namespace slicemesh {

namespace {

// The slice list of a stack, refused before any slice is decoded when the outline's
// coordinates cannot carry it.
SliceList read_checked_list(const StackArguments& stack) {
    SliceList list = read_slice_list(stack.directory, stack.name_file, SampleForm::bits8);
    // The check runs on the list's width, height and count alone, so an oversized stack fails
    // before any slice is decoded.
    check_outline_extent(OutlineForm::labelled, list.width, list.height, list.count);
    return list;
}

std::shared_ptr<const LabelStore> share(LabelStore&& store) {
    try {
        return std::make_shared<const LabelStore>(std::move(store));
    } catch (const std::bad_alloc&) {
        // A failed allocation ends the run with the image memory message instead of letting
        // bad_alloc escape.
        fatal(image_memory_message);
    }
}

// One stack given, the other missing (stack index empty_side).
TwinStacks load_one_stack(const StackArguments& given, const ColourTable& given_colours,
                          const ColourTable& empty_colours, int empty_side, bool& grey_mode) {
    const SliceList list = read_checked_list(given);
    LoadedStack loaded = load_label_store(list, given_colours.shown, image_memory_message, true);
    // The box starts from the given stack's solid voxels.
    TwinStacks stacks{loaded.store.extent(), {}, loaded.box};
    const std::size_t empty = static_cast<std::size_t>(empty_side);
    stacks.sides[empty].colours = &empty_colours;
    // empty_side 0 puts the given stack at index 1, and empty_side 1 puts it at index 0; the
    // missing side keeps a null store and gets only its colour table.
    stacks.sides[1 - empty] = {share(std::move(loaded.store)), &given_colours};
    if (empty_colours.shown[0]) {
        // The missing stack is one solid block of label 0 on its side of every split.
        const StackExtent e = stacks.extent;
        // Because the split may move between sweeps, the missing side's solid block may cover any
        // row, so the box is widened to the grid's two corners and spans the whole grid.
        stacks.box = SolidBox(e);
        stacks.box.widen(0, 0, 0);
        stacks.box.widen(e.width - 1, e.height - 1, e.count - 1);
        // Label 0 fills the missing side, so its colour alone decides whether grey_mode stays set.
        if (!grey_colour(empty_colours, 0)) grey_mode = false;
    }
    scan_grey_labels(loaded.present, given_colours, grey_mode);
    return stacks;
}

TwinStacks load_both_stacks(const StackArguments& first, const StackArguments& second,
                            const ColourTable& first_colours, const ColourTable& second_colours, bool& grey_mode) {
    const SliceList list = read_checked_list(first);
    LoadedStack one = load_label_store(list, first_colours.shown, image_memory_message, true);
    TwinStacks stacks{one.store.extent(), {}, one.box};
    scan_grey_labels(one.present, first_colours, grey_mode);
    stacks.sides[0] = {share(std::move(one.store)), &first_colours};
    // The copy is the label set that stack 2's table is checked against; in the same-volume case
    // it stays the labels of stack 1.
    std::array<bool, 256> present = one.present;
    if (second.directory == first.directory && second.name_file == first.name_file) {
        // The same volume, read once and seen through stack 2's table; with an equal solid
        // table even its solid bits serve both.
        const std::shared_ptr<const LabelStore>& labels = stacks.sides[0].store;
        // An equal shown table lets both sides share one store; otherwise a second store is built
        // from the same labels with stack 2's table.
        stacks.sides[1] = {second_colours.shown == first_colours.shown
                               ? labels
                               : share(LabelStore(*labels, second_colours.shown, stacks.box, nullptr)),
                           &second_colours};
    } else {
        const SliceList list2 = read_checked_list(second);
        // Both stacks must lie on one voxel grid, so any difference in width, height or count is
        // fatal before stack 2 is decoded.
        if (list2.width != list.width || list2.height != list.height || list2.count != list.count)
            fatal(bad_pixel_number_message);
        LoadedStack two = load_label_store(list2, second_colours.shown, image_memory_message, true);
        present = two.present;
        // An empty box for stack 2 would widen the joined box by meaningless corners, so it is
        // skipped.
        if (!two.box.empty()) {
            stacks.box.widen(two.box.min[0], two.box.min[1], two.box.min[2]);
            stacks.box.widen(two.box.max[0], two.box.max[1], two.box.max[2]);
        }
        stacks.sides[1] = {share(std::move(two.store)), &second_colours};
    }
    scan_grey_labels(present, second_colours, grey_mode);
    return stacks;
}

}  // namespace

TwinStacks load_twin_stacks(const StackArguments& first, const StackArguments& second, const ColourTable& first_colours,
                            const ColourTable& second_colours, bool& grey_mode) {
    TwinStacks stacks = first.missing()    ? load_one_stack(second, second_colours, first_colours, 0, grey_mode)
                        : second.missing() ? load_one_stack(first, first_colours, second_colours, 1, grey_mode)
                                           : load_both_stacks(first, second, first_colours, second_colours, grey_mode);
    // This covers, for example, two present stacks whose tables show none of their labels.
    if (stacks.box.empty()) fatal(no_solid_object_message);
    return stacks;
}

}  // namespace slicemesh
