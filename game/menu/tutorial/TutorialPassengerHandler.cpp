#include "game/menu/tutorial/TutorialPassengerHandler.h"

#include "engine/ai/NavMeshAgent.h"
#include "game/menu/tutorial/ControllerTutorial.h"
#include "game/menu/tutorial/TutorialCheckpointManager.h"
#include "game/menu/tutorial/TutorialStepsController.h"

namespace game {

using namespace engine;

namespace {

TutorialCheckpointManager* Course() {
    auto* hub = ControllerTutorial::self.get();
    return hub ? hub->checkpointManager.get() : nullptr;
}

}  // namespace

Transform* TutorialPassengerHandler::Passenger() const { return nav ? nav->transform() : nullptr; }

void TutorialPassengerHandler::Btn() {
    if (!canUseBtn || !doorOpenToggle || !doorOpenToggle->isOn()) return;
    // The door opened again at a stop while the passenger walks, or once the passenger is set
    // down, starts nothing more: one walk in, one walk out.
    if (walking_ || setDown_) return;
    if (isPickup) GetIntoBus();
    else GetOutFromBus();
}

void TutorialPassengerHandler::ShowBtn() {
    canUseBtn = true;
    if (doorOpenToggle) doorOpenToggle->interactable = true;
}

void TutorialPassengerHandler::HideBtn() {
    canUseBtn = false;
    if (doorOpenToggle) doorOpenToggle->interactable = false;
}

void TutorialPassengerHandler::IdleAnim() {
    if (anim) anim->SetFloat("speedPercent", 0.f);
}

void TutorialPassengerHandler::WalkAnim() {
    if (anim) anim->SetFloat("speedPercent", 0.4f);
}

void TutorialPassengerHandler::FaceHeading() {
    Transform* p = Passenger();
    if (!p) return;
    p->set_rotation(Quaternion::Euler(0, transform()->rotation().eulerAngles().y, 0));
}

void TutorialPassengerHandler::GetIntoBus() {
    auto* hub = ControllerTutorial::self.get();
    if (auto* steps = hub ? hub->tutorialStepsController.get() : nullptr) steps->BtnStartEngine();
    walking_ = true;
    StartCoroutine(Board());
}

Routine TutorialPassengerHandler::Board() {
    if (nav && busDoorPos) {
        nav->set_enabled(true);
        nav->isStopped = false;
        nav->SetDestination(busDoorPos->position());
    }
    WalkAnim();
    co_await WaitForSeconds(1.f);
    while (nav && nav->remainingDistance() > 0.5f) co_await WaitForNextFrame();
    if (nav) {
        nav->isStopped = true;
        nav->set_enabled(false);
    }
    FaceHeading();
    while (Transform* p = Passenger()) {
        if (!busInsidePos) break;
        Vector3 to = busInsidePos->position();
        if (Vector3::Distance(p->position(), to) <= 0.00001f) break;
        p->set_position(Vector3::MoveTowards(p->position(), to, moveSpeed * Time::deltaTime));
        co_await WaitForNextFrame();
    }
    IdleAnim();
    if (Transform* p = Passenger()) {
        p->gameObject()->SetActive(false);
        p->SetParent(transform());
    }
    isPickup = false;
    walking_ = false;
    if (auto* course = Course()) course->PassengerDropStep();
}

void TutorialPassengerHandler::GetOutFromBus() {
    walking_ = true;
    setDown_ = true;
    StartCoroutine(Alight());
    StartCoroutine(NextCheckpointAfter(3.f));
}

Routine TutorialPassengerHandler::NextCheckpointAfter(float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    if (auto* course = Course()) course->ShowNextCheckpoint();
}

Routine TutorialPassengerHandler::Alight() {
    if (Transform* p = Passenger(); p && busInsidePos) {
        p->set_position(busInsidePos->position());
        p->gameObject()->SetActive(true);
    }
    WalkAnim();
    FaceHeading();
    while (Transform* p = Passenger()) {
        if (!busDoorPos) break;
        Vector3 to = busDoorPos->position();
        if (Vector3::Distance(p->position(), to) <= 0.00001f) break;
        p->set_position(Vector3::MoveTowards(p->position(), to, moveSpeed * Time::deltaTime));
        co_await WaitForNextFrame();
    }
    // Off the bus: the passenger walks on the ground, no longer carried by it.
    if (Transform* p = Passenger()) p->SetParent(nullptr);
    if (nav && dropPoint) {
        nav->set_enabled(true);
        nav->Warp(nav->transform()->position());
        nav->isStopped = false;
        nav->SetDestination(dropPoint->position());
    }
    co_await WaitForSeconds(1.f);
    while (nav && nav->remainingDistance() > 0.f) co_await WaitForNextFrame();
    IdleAnim();
    if (nav) {
        nav->isStopped = true;
        nav->set_enabled(false);
    }
    walking_ = false;
}

}  // namespace game
