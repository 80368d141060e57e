#include "Platform/UI/Layout/Constraint.h"

#include <cmath>
#include <optional>
#include <sstream>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/Contract.h"
#include "Platform/UI/Layout/LayoutAnchor.h"
#include "Platform/UI/Layout/LayoutItem.h"

namespace platform {

struct Constraint::Data {
    Data(const LayoutAnchor& first_, LayoutRelation relation_) : first(first_), relation(relation_) {}

    LayoutAnchor first;
    LayoutRelation relation;
    // Empty for the constant forms, which is different from an anchor whose item has since gone.
    std::optional<LayoutAnchor> second;
    double multiplier = 1;
    double constant = 0;
    float priority = LayoutPriority::required;
    std::string identifier;
    bool active = false;
    std::uint64_t revision = 0;
};

namespace {

const char* attributeName(LayoutAttribute attribute)
{
    switch (attribute) {
        case LayoutAttribute::Leading:
            return "leading";
        case LayoutAttribute::Trailing:
            return "trailing";
        case LayoutAttribute::Left:
            return "left";
        case LayoutAttribute::Right:
            return "right";
        case LayoutAttribute::Top:
            return "top";
        case LayoutAttribute::Bottom:
            return "bottom";
        case LayoutAttribute::CenterX:
            return "centerX";
        case LayoutAttribute::CenterY:
            return "centerY";
        case LayoutAttribute::Width:
            return "width";
        case LayoutAttribute::Height:
            return "height";
    }
    return "?";
}

// An anchor whose item has gone still gets a readable name, such as "(gone).leading", so refusal
// messages can be printed safely late.
std::string anchorName(const LayoutAnchor& anchor)
{
    std::string name = "(gone)";
    if (const auto item = anchor.item().lock()) {
        name = item->debugName();
    }
    name += anchor.guide() == LayoutGuideKind::LayoutMargins ? ".margins." : ".";
    return name + attributeName(anchor.attribute());
}

// Accepts null so that the result of `secondAnchor()` can be passed straight in for constant
// forms.
void markNeedsLayout(const LayoutAnchor* anchor)
{
    if (!anchor) return;
    if (const auto item = anchor->item().lock()) item->setNeedsLayout();
}

}  // namespace

Constraint LayoutAnchor::make(LayoutRelation relation, const LayoutAnchor* other, double multiplier,
                              double constant) const
{
    auto data = std::make_shared<Constraint::Data>(*this, relation);
    // The anchor is copied into the record, so `other` need only last for this call.
    if (other) data->second = *other;
    data->multiplier = multiplier;
    data->constant = constant;
    return Constraint(std::move(data));
}

void Constraint::activate()
{
    if (!data_ || data_->active) return;
    const auto first = data_->first.item().lock();
    const auto second = data_->second ? data_->second->item().lock() : nullptr;
    if (!first || (data_->second && !second)) {
        Console::print("Layout: cannot activate " + description() + ": a view of it is gone");
        return;
    }
    if (!ZARVISH_EXPECTS(!second || first->treeRoot() == second->treeRoot(),
                         "the views of a constraint are in one tree: " + description())) {
        return;
    }
    data_->active = true;
    first->addConstraint(*this);
    if (second) second->addConstraint(*this);
    first->setNeedsLayout();
}

void Constraint::deactivate()
{
    if (!data_ || !data_->active) return;
    data_->active = false;
    detachFromItems();
    markNeedsLayout(&data_->first);
    markNeedsLayout(secondAnchor());
}

void Constraint::detachFromItems()
{
    // Each item is locked separately, so one that has gone does not keep the other from dropping
    // the constraint.
    if (const auto first = data_->first.item().lock()) first->removeConstraint(*this);
    if (data_->second) {
        if (const auto second = data_->second->item().lock()) second->removeConstraint(*this);
    }
}

bool Constraint::isActive() const
{
    return data_ && data_->active;
}

void Constraint::activate(const std::vector<Constraint>& constraints)
{
    // The loop copies handles because the elements are const; each copy shares its record, so the
    // caller's constraints change too. A refused one does not stop the rest.
    for (Constraint constraint : constraints) constraint.activate();
}

void Constraint::deactivate(const std::vector<Constraint>& constraints)
{
    for (Constraint constraint : constraints) constraint.deactivate();
}

double Constraint::constant() const
{
    return data_ ? data_->constant : 0;
}

void Constraint::setConstant(double constant)
{
    if (!data_ || data_->constant == constant) return;
    data_->constant = constant;
    // Counted even while inactive; only the layout request depends on being active.
    ++data_->revision;
    if (data_->active) markNeedsLayout(&data_->first);
}

double Constraint::multiplier() const
{
    return data_ ? data_->multiplier : 1;
}

float Constraint::priority() const
{
    return data_ ? data_->priority : LayoutPriority::required;
}

void Constraint::setPriority(float priority)
{
    if (!data_ || std::isnan(priority)) return;
    // Clamped before the comparison, so 1200 on a constraint already at 1000 changes nothing and
    // leaves the revision alone.
    priority = std::clamp(priority, 1.0f, LayoutPriority::required);
    if (data_->priority == priority) return;
    data_->priority = priority;
    ++data_->revision;
    if (data_->active) markNeedsLayout(&data_->first);
}

Constraint Constraint::withPriority(float priority) const
{
    // Copies the handle, not the record: the constraint it was called on gets the new priority as
    // well.
    Constraint copy = *this;
    copy.setPriority(priority);
    return copy;
}

Constraint Constraint::withIdentifier(std::string identifier) const
{
    if (data_) data_->identifier = std::move(identifier);
    return *this;
}

std::string Constraint::identifier() const
{
    return data_ ? data_->identifier : std::string{};
}

const LayoutAnchor& Constraint::firstAnchor() const
{
    // Gives an empty handle something to return by reference; it has no item, so locking it yields
    // null.
    static const LayoutAnchor none({}, LayoutAttribute::Left, LayoutGuideKind::Frame);
    return data_ ? data_->first : none;
}

const LayoutAnchor* Constraint::secondAnchor() const
{
    // Points into the shared record, so it stays valid only while some handle keeps that record
    // alive.
    return data_ && data_->second ? &*data_->second : nullptr;
}

LayoutRelation Constraint::relation() const
{
    return data_ ? data_->relation : LayoutRelation::Equal;
}

std::uint64_t Constraint::revision() const
{
    return data_ ? data_->revision : 0;
}

std::string Constraint::description() const
{
    // For items named a and b, identifier gap, multiplier 2, constant 8 and priority 750, the text
    // is "gap" a.leading == 2 * b.trailing + 8 @750. A multiplier of 1 and a required priority are
    // left out, and a negative constant reads "+ -8".
    if (!data_) return "an empty constraint";
    std::ostringstream text;
    if (!data_->identifier.empty()) text << '"' << data_->identifier << "\" ";
    text << anchorName(data_->first);
    text << (data_->relation == LayoutRelation::Equal         ? " == "
             : data_->relation == LayoutRelation::LessOrEqual ? " <= "
                                                              : " >= ");
    if (data_->second) {
        if (data_->multiplier != 1) text << data_->multiplier << " * ";
        text << anchorName(*data_->second) << " + ";
    }
    text << data_->constant;
    if (data_->priority < LayoutPriority::required) text << " @" << data_->priority;
    return text.str();
}

}  // namespace platform
