/*
 * Makes the parts of the audio chain and notes the newest output handle and input handle in two
 * process-wide atomic slots. A handle enters its slot while it is constructed and leaves it when
 * destroyed, so dsp() and inputStage() follow the owner's unique_ptr without owning anything. The
 * ADC readings and the ducking environment have no slot.
 */
#include "hardware/boardaudiochain.h"

#include <atomic>

#include "hardware/adc/adchandle2d.h"
#include "hardware/audio/inputhandle_2d.h"
#include "hardware/audio/outputhandle_2d.h"
#include "hardware/boardduckingenvironment.h"

namespace {

std::atomic<OutputHandle_2D*> madeDsp{nullptr};
std::atomic<InputHandle_2D*> madeInputStage{nullptr};

// A handle made for the hub: it holds its slot from its construction to its destruction, unless
// one made later has taken the slot over.
template <class Handle>
class SlottedHandle : public Handle {
public:
    // The body runs after the base handle is fully built, so the slot never shows a half-made one.
    explicit SlottedHandle(std::atomic<Handle*>& slot) : slot(slot) { slot = this; }
    ~SlottedHandle() override {
        Handle* self = this;
        // Empties the slot only while it still holds this handle: with A made, then B, destroying
        // A finds B there and leaves it.
        slot.compare_exchange_strong(self, nullptr);
    }
    SlottedHandle(const SlottedHandle&) = delete;
    SlottedHandle& operator=(const SlottedHandle&) = delete;

private:
    std::atomic<Handle*>& slot;
};

}  // namespace

std::unique_ptr<OutputHandle> BoardAudioChain::CreateOutputHandle() {
    return std::make_unique<SlottedHandle<OutputHandle_2D>>(madeDsp);
}

std::unique_ptr<HARDWARE_INPUT_OPT> BoardAudioChain::CreateInputHandle() {
    return std::make_unique<SlottedHandle<InputHandle_2D>>(madeInputStage);
}

std::unique_ptr<AdcReadings> BoardAudioChain::CreateAdcReadings() {
    return std::make_unique<ADCHandle2d>();
}

std::unique_ptr<DuckingEnvironment> BoardAudioChain::CreateDuckingEnvironment() {
    return std::make_unique<BoardDuckingEnvironment>();
}

// A snapshot that does not keep the handle alive.
OutputHandle_2D* BoardAudioChain::dsp() {
    return madeDsp;
}

InputHandle_2D* BoardAudioChain::inputStage() {
    return madeInputStage;
}
