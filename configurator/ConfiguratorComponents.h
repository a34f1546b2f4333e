#pragma once
// The configurator's component types that content bundles name.

// Registers ASP_Configurable, WheelScaler, ZatmaveniOken, MaterialConfigurator, ConfigurableGroup,
// ConfigurableSet, the configurator mode and its camera with the component registry. Safe to call
// more than once.
void RegisterConfiguratorComponents();
