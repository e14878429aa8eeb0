/*
 * Builds the STEP exchange of one solid bottom-up: an entity is added to the builder before the
 * entities that refer to it, since add returns the id that they need. map_to_exchange drives the
 * steps in a fixed order, with units and context first, then shells and boundary representation,
 * then the product structure that ties the solid to its context. The InstanceBuilder is the state
 * that the steps share, and ids are passed between them as return values. The first error from a
 * shell ends the export, and no partial exchange is returned.
 */
#include "exchange/step/step_export.h"

#include <utility>
#include <vector>

#include "exchange/step/convert/placement.h"
#include "exchange/step/instance_builder.h"
#include "exchange/step/schema/units.h"
#include "exchange/step/topology/face_export.h"
#include "model/views/sheet.h"
#include "model/views/solid.h"
#include "support/check.h"

namespace vorel::exchange::step {

namespace {

using part21::EntityId;
using part21::Record;
using part21::Value;

// The fixed preprocessor and originating system of FILE_NAME.
constexpr const char* system_version = "vorel 0.0.13";

Value text(std::string value) { return Value::text(std::move(value)); }

// #1 to #5: the length, angle and solid-angle units, the length
// uncertainty and the representation context that assigns them.
EntityId write_context(InstanceBuilder& builder, double uncertainty) {
    // The records of a complex instance stand in alphabetical order of keyword, as Part 21 asks,
    // so SI_UNIT comes last here but in the middle of the solid-angle unit. NAMED_UNIT holds `*`
    // because SI_UNIT derives the dimensions from the unit's name.
    const EntityId length = builder.add_complex({
        Record{"LENGTH_UNIT", {}},
        Record{"NAMED_UNIT", {Value::derived()}},
        schema::SiUnit{"MILLI", "METRE"}.record(),
    });
    const EntityId angle = builder.add_complex({
        Record{"NAMED_UNIT", {Value::derived()}},
        Record{"PLANE_ANGLE_UNIT", {}},
        schema::SiUnit{std::nullopt, "RADIAN"}.record(),
    });
    const EntityId solid_angle = builder.add_complex({
        Record{"NAMED_UNIT", {Value::derived()}},
        schema::SiUnit{std::nullopt, "STERADIAN"}.record(),
        Record{"SOLID_ANGLE_UNIT", {}},
    });
    // The measure refers to the length unit above, so the uncertainty is stated in millimetres.
    // The number is wrapped in LENGTH_MEASURE because the attribute can hold several kinds of
    // measure and the type tells which.
    const EntityId measure = builder.add(
        Record{"UNCERTAINTY_MEASURE_WITH_UNIT",
               {Value::typed(Record{"LENGTH_MEASURE", {Value::real(uncertainty)}}), Value::ref(length),
                text("distance_accuracy_value"), text("confusion accuracy")}});
    // The 3 is the dimension that read_units looks for when it picks a context, and the two
    // assigned lists are where it then finds the units and the uncertainty.
    return builder.add_complex({
        Record{"GEOMETRIC_REPRESENTATION_CONTEXT", {Value::integer(3)}},
        Record{"GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT", {Value::list({Value::ref(measure)})}},
        Record{"GLOBAL_UNIT_ASSIGNED_CONTEXT",
               {Value::list({Value::ref(length), Value::ref(angle), Value::ref(solid_angle)})}},
        Record{"REPRESENTATION_CONTEXT", {text("Context #1"), text("3D Context with UNIT and UNCERTAINTY")}},
    });
}

// The outer shell and the voids; the name of the MANIFOLD_SOLID_BREP or
// BREP_WITH_VOIDS.
std::expected<EntityId, StepError> write_brep(InstanceBuilder& builder, const model::Model& model,
                                              vorel::topology::SolidKey key, const vorel::topology::SolidAttr& solid) {
    const auto outer_key = model.sheet_key(solid.outer_shell);
    // A solid whose outer shell has no sheet breaks an invariant of the model, so this is a check
    // and not a StepError for the caller.
    VOREL_CHECK(outer_key.has_value(), "solid outer shell must have a sheet");
    // One memo is passed to every write_shell call of this solid, outer shell and voids alike, so
    // it has to live across the loop below.
    topology::ExportMemo memo;
    const model::views::Sheet outer(model, *outer_key, solid.outer_shell);
    const auto outer_id = topology::write_shell(builder, model, outer, memo);
    if (!outer_id) return std::unexpected(outer_id.error());
    const auto inner = model::views::Solid(model, key, solid.outer_shell).inner_shells();
    // BREP_WITH_VOIDS requires at least one void, so a solid without inner shells takes the plain
    // form. A solid with two inner shells gets the other form, with two ORIENTED_CLOSED_SHELL
    // references in its list.
    if (!inner || inner->empty()) {
        return builder.add(Record{"MANIFOLD_SOLID_BREP", {text(""), Value::ref(*outer_id)}});
    }
    Value::List voids;
    for (const model::views::Sheet& sheet : *inner) {
        const auto shell = topology::write_shell(builder, model, sheet, memo);
        if (!shell) return std::unexpected(shell.error());
        // A void is referenced through an oriented shell and not directly, as the schema asks. The
        // `*` stands for the face list, which is derived from the referenced shell, and .T. keeps
        // that shell's orientation as write_shell wrote it.
        voids.push_back(
            Value::ref(builder.add(Record{"ORIENTED_CLOSED_SHELL",
                                          {text(""), Value::derived(), Value::ref(*shell), Value::enumeration("T")}})));
    }
    return builder.add(Record{"BREP_WITH_VOIDS", {text(""), Value::ref(*outer_id), Value::list(std::move(voids))}});
}

// The product structure and the representation that ties the solid to it.
void write_product(InstanceBuilder& builder, const StepWriteOptions& options, EntityId context, EntityId brep) {
    // Both the product context and the definition context refer to this one application context,
    // as does the protocol definition, so it has to be written first.
    const EntityId application = builder.add(
        Record{"APPLICATION_CONTEXT", {text("core data for automotive mechanical design processes")}});
    builder.add(Record{"APPLICATION_PROTOCOL_DEFINITION",
                       {text("international standard"), text("automotive_design"), Value::integer(2000),
                        Value::ref(application)}});
    const EntityId product_context = builder.add(
        Record{"PRODUCT_CONTEXT", {text(""), Value::ref(application), text("mechanical")}});
    // The name serves as both id and name of the product, and FILE_NAME repeats it in the header.
    const EntityId product = builder.add(
        Record{"PRODUCT",
               {text(options.name), text(options.name), text(""), Value::list({Value::ref(product_context)})}});
    const EntityId formation = builder.add(
        Record{"PRODUCT_DEFINITION_FORMATION", {text(""), text(""), Value::ref(product)}});
    const EntityId definition_context = builder.add(
        Record{"PRODUCT_DEFINITION_CONTEXT", {text("part definition"), Value::ref(application), text("design")}});
    const EntityId definition = builder.add(
        Record{"PRODUCT_DEFINITION",
               {text("design"), text(""), Value::ref(formation), Value::ref(definition_context)}});
    // This is the end of the product chain: shape refers to definition, definition to formation,
    // and formation to product. The representation is attached to it further down.
    const EntityId shape = builder.add(
        Record{"PRODUCT_DEFINITION_SHAPE", {text(""), text(""), Value::ref(definition)}});

    // The world frame is the representation's placement item. It sits at the origin with the
    // global axes, so the solid's coordinates stand as they are.
    const geometry::dim3::Frame world = geometry::dim3::Frame::xyz();
    const EntityId origin = convert::write_point(builder, world.origin);
    const EntityId z = convert::write_direction(builder, world.z_dir);
    const EntityId x = convert::write_direction(builder, world.x_dir);
    const EntityId placement = builder.add(schema::Axis2Placement3d{origin, z, x}.record());
    // The context given here is what puts the solid's coordinates in millimetres and its angles in
    // radians; without it the numbers would have no unit.
    const EntityId representation = builder.add(
        Record{"ADVANCED_BREP_SHAPE_REPRESENTATION",
               {text(""), Value::list({Value::ref(placement), Value::ref(brep)}), Value::ref(context)}});
    // This link joins the two halves: a reader gets from the product to its geometry through it.
    builder.add(Record{"SHAPE_DEFINITION_REPRESENTATION", {Value::ref(shape), Value::ref(representation)}});
    builder.add(
        Record{"PRODUCT_RELATED_PRODUCT_CATEGORY", {text("part"), Value::null(), Value::list({Value::ref(product)})}});
}

// Part 21 fixes the order of these three records. Author and organization go out as lists of one
// text, so an unset one gives a list holding an empty text and not an empty list.
std::vector<Record> header(const StepWriteOptions& options) {
    return {
        Record{"FILE_DESCRIPTION", {Value::list({text(options.description)}), text("2;1")}},
        Record{"FILE_NAME",
               {text(options.name), text(options.time_stamp), Value::list({text(options.author)}),
                Value::list({text(options.organization)}), text(system_version), text(system_version), text("")}},
        Record{"FILE_SCHEMA", {Value::list({text("AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }")})}},
    };
}

}  // namespace

std::expected<part21::StepExchange, StepError> map_to_exchange(const model::Model& model,
                                                               vorel::topology::SolidKey solid,
                                                               const StepWriteOptions& options) {
    InstanceBuilder builder;
    // The context is written before anything else so that its five instances take the ids #1 to
    // #5, whatever the solid holds. If a later step fails, the builder is dropped with them.
    const EntityId context = write_context(builder, options.uncertainty);
    const auto* attr = model.solids().get(solid);
    if (attr == nullptr) return std::unexpected(TopologyError{TopologyError::UnregisteredSolid{solid}});
    const auto brep = write_brep(builder, model, solid, *attr);
    if (!brep) return std::unexpected(brep.error());
    // The product structure needs the id of the finished boundary representation, so it can only
    // follow a successful write_brep.
    write_product(builder, options, context, *brep);
    // finish is called on the moved builder, which must not be used afterwards.
    return std::move(builder).finish(header(options));
}

}  // namespace vorel::exchange::step
