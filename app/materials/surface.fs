// The glTF metallic-roughness surface shared by the lit materials: base colour, metallic-roughness,
// normal, occlusion and emissive maps, each with its own texture coordinates (set and transform);
// vertex colours, an alpha cut-off, clear coat and a satin overlay tint. A material turns on its
// extra layers by defining, before including this file:
//   SURFACE_CLEAR_COAT_MAPS  clear-coat strength, roughness and normal maps
//   SURFACE_SHEEN            sheen colour and roughness with their maps
//   SURFACE_MASKED           alpha carried to the blending's mask (cut-out shadows too); goes
//                            with either of the two layers above
//   SURFACE_TRANSMISSION     light through the surface, tinted by the base colour
//   SURFACE_VOLUME           ... refracted through a solid of some thickness with absorption

// The coordinates of one map: its set (0 or 1) moved by its transform.
float2 mapUv(float set, mat3 transform) {
    float2 uv = set > 0.5 ? getUV1() : getUV0();
    return (transform * float3(uv, 1.0)).xy;
}

void material(inout MaterialInputs material) {
    float3 n = texture(materialParams_normalMap,
                       mapUv(materialParams.uvSets.z, materialParams.normalUv)).xyz * 2.0 - 1.0;
    n.xy *= materialParams.normalScale;
    material.normal = normalize(n);
#if defined(SURFACE_CLEAR_COAT_MAPS)
    // Each of the coat's maps has its own coordinates (set and transform).
    float3 coatNormal = texture(materialParams_clearCoatNormalMap,
                                mapUv(materialParams.clearCoatUvSets.z, materialParams.clearCoatNormalUv)).xyz *
                            2.0 - 1.0;
    coatNormal.xy *= materialParams.clearCoatNormalScale;
    material.clearCoatNormal = normalize(coatNormal);
#endif
    prepareMaterial(material);
    float4 base = materialParams.baseColor * getColor() *
                  texture(materialParams_baseColorMap, mapUv(materialParams.uvSets.x, materialParams.baseColorUv));
    if (base.a < materialParams.alphaCutoff) {
        discard;
    }
    // The satin overlay blends its colour over the base by its alpha.
    base.rgb = mix(base.rgb, materialParams.overlayColor.rgb, materialParams.overlayColor.a);
#if defined(SURFACE_MASKED)
    material.baseColor = float4(base.rgb, base.a);
#else
    material.baseColor = float4(base.rgb, 1.0);
#endif
    // Roughness in green, metalness in blue.
    float4 mr = texture(materialParams_metallicRoughnessMap,
                        mapUv(materialParams.uvSets.y, materialParams.metallicRoughnessUv));
    material.metallic = materialParams.metallic * mr.b;
    material.roughness = materialParams.roughness * mr.g;
    float ao = texture(materialParams_occlusionMap, mapUv(materialParams.uvSets.w, materialParams.occlusionUv)).r;
    // Kept just below one where nothing is occluded: the sun's micro-shadowing divides by the
    // occlusion's distance from one and would otherwise dim every open surface.
    material.ambientOcclusion = min(1.0 + materialParams.occlusionStrength * (ao - 1.0), 0.999);
    float3 glow = texture(materialParams_emissiveMap,
                          mapUv(materialParams.emissiveUvSet, materialParams.emissiveUv)).rgb;
    material.emissive = float4(materialParams.emissive * glow, 0.0);
#if defined(SURFACE_CLEAR_COAT_MAPS)
    // Strength in red, roughness in green, as the maps hold them.
    material.clearCoat = materialParams.clearCoat *
                         texture(materialParams_clearCoatMap,
                                 mapUv(materialParams.clearCoatUvSets.x, materialParams.clearCoatUv)).r;
    material.clearCoatRoughness =
        materialParams.clearCoatRoughness *
        texture(materialParams_clearCoatRoughnessMap,
                mapUv(materialParams.clearCoatUvSets.y, materialParams.clearCoatRoughnessUv)).g;
#else
    material.clearCoat = materialParams.clearCoat;
    material.clearCoatRoughness = materialParams.clearCoatRoughness;
#endif
#if defined(SURFACE_SHEEN)
    // Colour in the colour map's rgb, roughness in the roughness map's alpha.
    material.sheenColor = materialParams.sheenColor *
                          texture(materialParams_sheenColorMap,
                                  mapUv(materialParams.sheenUvSets.x, materialParams.sheenColorUv)).rgb;
    material.sheenRoughness = materialParams.sheenRoughness *
                              texture(materialParams_sheenRoughnessMap,
                                      mapUv(materialParams.sheenUvSets.y, materialParams.sheenRoughnessUv)).a;
#endif
#if defined(SURFACE_TRANSMISSION)
    // Transmission in the map's red, thickness in its green.
    material.transmission = materialParams.transmission *
                            texture(materialParams_transmissionMap,
                                    mapUv(materialParams.transmissionUvSets.x, materialParams.transmissionUv)).r;
    material.ior = materialParams.ior;
    material.absorption = materialParams.absorption;
#if defined(SURFACE_VOLUME)
    material.thickness = materialParams.thickness *
                         texture(materialParams_thicknessMap,
                                 mapUv(materialParams.transmissionUvSets.y, materialParams.thicknessUv)).g;
#else
    // Thin walls: the light leaves where it entered, bent by nothing.
    material.microThickness = 0.0;
#endif
#endif
}
