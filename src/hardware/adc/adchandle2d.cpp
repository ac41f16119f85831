#include "hardware/adc/adchandle2d.h"

int ADCHandle2d::GetTemperature() {
    return -1;
}
